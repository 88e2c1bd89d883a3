// Records of the sibling interfaces (misc, security, idmap, samr, lsa) that the Netlogon and
// dorvex records embed or point to. Where their wire forms depart from the rules, the forms
// are in forms_siblings.cpp. GUID and ndr_syntax_id are the platform's own (host/ndr/ndr.h,
// which interface tables need), described here.
#pragma once

#include "host/ndr/ndr.h"
#include "librpc/gen_ndr/records/record.h"

using kelta::Array;
using kelta::enum16;
using kelta::hyper;
using kelta::Ptr;

#define KELTA_MODULE "misc"

KELTA_DESCRIBED(GUID)
KELTA_WIRE_FORM(GUID)
KELTA_DESCRIBED(ndr_syntax_id)

#undef KELTA_MODULE
#define KELTA_MODULE "security"

struct dom_sid {
    uint8_t sid_rev_num;
    uint8_t num_auths; // at most 15
    uint8_t id_auth[6];
    uint32_t sub_auths[15];
};
KELTA_DESCRIBED(dom_sid)
KELTA_WIRE_FORM(dom_sid)

struct sec_desc_buf {
    uint32_t size;
    Array<uint8_t> descriptor; // counted by size
};
KELTA_DESCRIBED(sec_desc_buf)

#undef KELTA_MODULE
#define KELTA_MODULE "idmap"

struct unixid {
    uint32_t id;
    enum16 type;
};
KELTA_DESCRIBED(unixid)

#undef KELTA_MODULE
#define KELTA_MODULE "samr"

struct samr_Password {
    uint8_t data[16];
};
KELTA_DESCRIBED(samr_Password)

struct samr_LogonHours {
    uint16_t units_per_week;
    Array<uint8_t> hours; // (units_per_week + 7) / 8 bytes, varying with maximum 1260
};
KELTA_DESCRIBED(samr_LogonHours)
KELTA_WIRE_FORM(samr_LogonHours)

struct samr_RidWithAttribute {
    uint32_t rid;
    uint32_t attributes;
};
KELTA_DESCRIBED(samr_RidWithAttribute)

struct samr_RidWithAttributeArray {
    uint32_t count;
    Array<samr_RidWithAttribute> rids;
};
KELTA_DESCRIBED(samr_RidWithAttributeArray)

struct samr_DomInfo1 {
    uint16_t min_password_length;
    uint16_t password_history_length;
    uint32_t password_properties;
    int64_t max_password_age;
    int64_t min_password_age;
};
KELTA_DESCRIBED(samr_DomInfo1)

#undef KELTA_MODULE
#define KELTA_MODULE "lsa"

// Counted UTF-16 strings: length and size go on the wire, worked out from the text.
struct lsa_String {
    const char* string;
};
KELTA_DESCRIBED(lsa_String)
KELTA_WIRE_FORM(lsa_String)

struct lsa_StringLarge {
    const char* string;
};
KELTA_DESCRIBED(lsa_StringLarge)
KELTA_WIRE_FORM(lsa_StringLarge)

struct lsa_BinaryString {
    uint16_t length; // in bytes; `words` holds length / 2 of them
    Array<uint16_t> words;
};
KELTA_DESCRIBED(lsa_BinaryString)
KELTA_WIRE_FORM(lsa_BinaryString)

struct lsa_SidEntry {
    Ptr<dom_sid> sid; // dom_sid2
};
KELTA_DESCRIBED(lsa_SidEntry)

struct lsa_SidArray {
    uint32_t count;
    Array<lsa_SidEntry> sids;
};
KELTA_DESCRIBED(lsa_SidArray)

struct lsa_RefDomain {
    lsa_StringLarge name;
    Ptr<dom_sid> sid; // dom_sid2
};
KELTA_DESCRIBED(lsa_RefDomain)

struct lsa_RefDomainList {
    uint32_t count;
    Array<lsa_RefDomain> domains;
    uint32_t max_count;
};
KELTA_DESCRIBED(lsa_RefDomainList)

struct lsa_TransName {
    enum16 use;
    lsa_String name;
    uint32_t domain_index;
};
KELTA_DESCRIBED(lsa_TransName)

struct lsa_TransNameArray {
    uint32_t count;
    Array<lsa_TransName> names;
};
KELTA_DESCRIBED(lsa_TransNameArray)

struct lsa_ForestTrustDomain {
    Ptr<dom_sid> sid; // dom_sid2
    lsa_StringLarge dns_name;
    lsa_StringLarge netbios_name;
};
KELTA_DESCRIBED(lsa_ForestTrustDomain)

struct lsa_ForestTrustBytes {
    uint32_t length;
    Array<uint8_t> data;
};
KELTA_DESCRIBED(lsa_ForestTrustBytes)

// Every arm held by value: levels 0 and 1 a name, 2 a domain, any other opaque bytes.
struct lsa_ForestTrustData {
    KELTA_UNION_RECORD;
    uint32_t arm;
    lsa_StringLarge name;
    lsa_ForestTrustDomain domain;
    lsa_ForestTrustBytes bytes;
};
KELTA_DESCRIBED(lsa_ForestTrustData)

struct lsa_ForestTrustRecord {
    uint32_t flags;
    enum16 type;
    hyper time;
    lsa_ForestTrustData data;
};
KELTA_DESCRIBED(lsa_ForestTrustRecord)

struct lsa_ForestTrustEntry {
    Ptr<lsa_ForestTrustRecord> record;
};
KELTA_DESCRIBED(lsa_ForestTrustEntry)

struct lsa_ForestTrustInformation {
    uint32_t count;
    Array<lsa_ForestTrustEntry> entries;
};
KELTA_DESCRIBED(lsa_ForestTrustInformation)

#undef KELTA_MODULE
