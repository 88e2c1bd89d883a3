#include "librpc/gen_ndr/records/siblings.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto GUID_rows =
    KELTA_ROWS(GUID, M(time_low, "uint32"), M(time_mid, "uint16"), M(time_hi_and_version, "uint16"),
               M(clock_seq, "uint8"), M(node, "uint8"));
KELTA_STRUCT(GUID, "misc.GUID", T_PUBLIC);

static constexpr auto ndr_syntax_id_rows = KELTA_ROWS(ndr_syntax_id, M(uuid), M(if_version, "uint32"));
KELTA_STRUCT(ndr_syntax_id, "misc.ndr_syntax_id", T_PUBLIC);

static constexpr auto dom_sid_rows = KELTA_ROWS(dom_sid, M(sid_rev_num, "uint8"), M(num_auths, "int8"),
                                                M(id_auth, "uint8"), M(sub_auths, "uint32"));
KELTA_STRUCT(dom_sid, "security.dom_sid", T_PUBLIC);

static constexpr auto sec_desc_buf_rows =
    KELTA_ROWS(sec_desc_buf, M(size, "uint32"), M(descriptor, "uint8").by(OFF(size)));
KELTA_STRUCT(sec_desc_buf, "security.sec_desc_buf", T_PUBLIC | T_NO_PAD);

static constexpr auto unixid_rows = KELTA_ROWS(unixid, M(id, "uint32"), M(type, "id_type"));
KELTA_STRUCT(unixid, "idmap.unixid", T_PUBLIC);

static constexpr auto samr_Password_rows = KELTA_ROWS(samr_Password, M(data, "uint8"));
KELTA_STRUCT(samr_Password, "samr.Password", T_PUBLIC | T_SECRET);

static constexpr auto samr_LogonHours_rows =
    KELTA_ROWS(samr_LogonHours, M(units_per_week, "uint16"),
               M(hours, "uint8").by(OFF(units_per_week)).counted(Count::bits));
KELTA_STRUCT(samr_LogonHours, "samr.LogonHours", T_PUBLIC);

static constexpr auto samr_RidWithAttribute_rows =
    KELTA_ROWS(samr_RidWithAttribute, M(rid, "uint32"), M(attributes, "samr_GroupAttrs"));
KELTA_STRUCT(samr_RidWithAttribute, "samr.RidWithAttribute", T_PUBLIC);

static constexpr auto samr_RidWithAttributeArray_rows =
    KELTA_ROWS(samr_RidWithAttributeArray, M(count, "uint32"), M(rids).by(OFF(count)));
KELTA_STRUCT(samr_RidWithAttributeArray, "samr.RidWithAttributeArray", T_PUBLIC | T_NO_PAD);

static constexpr auto samr_DomInfo1_rows =
    KELTA_ROWS(samr_DomInfo1, M(min_password_length, "uint16"), M(password_history_length, "uint16"),
               M(password_properties, "samr_PasswordProperties"), M(max_password_age, "dlong"),
               M(min_password_age, "dlong"));
KELTA_STRUCT(samr_DomInfo1, "samr.DomInfo1", T_PUBLIC);

static constexpr auto lsa_String_rows = KELTA_ROWS(lsa_String, M(string));
KELTA_STRUCT(lsa_String, "lsa.String", T_PUBLIC);

static constexpr auto lsa_StringLarge_rows = KELTA_ROWS(lsa_StringLarge, M(string));
KELTA_STRUCT(lsa_StringLarge, "lsa.StringLarge", T_PUBLIC);

static constexpr auto lsa_BinaryString_rows = KELTA_ROWS(
    lsa_BinaryString, M(length, "uint16"), M(words, "uint16").by(OFF(length)).counted(Count::half));
KELTA_STRUCT(lsa_BinaryString, "lsa.BinaryString", T_PUBLIC);

static constexpr auto lsa_SidEntry_rows = KELTA_ROWS(lsa_SidEntry, M(sid, "dom_sid2").with(F_SID2));
KELTA_STRUCT(lsa_SidEntry, "lsa.SidEntry", T_PUBLIC);

static constexpr auto lsa_SidArray_rows =
    KELTA_ROWS(lsa_SidArray, M(count, "uint32"), M(sids).by(OFF(count)));
KELTA_STRUCT(lsa_SidArray, "lsa.SidArray", T_PUBLIC);

static constexpr auto lsa_RefDomain_rows =
    KELTA_ROWS(lsa_RefDomain, M(name), M(sid, "dom_sid2").with(F_SID2));
KELTA_STRUCT(lsa_RefDomain, "lsa.RefDomain", T_PUBLIC);

static constexpr auto lsa_RefDomainList_rows =
    KELTA_ROWS(lsa_RefDomainList, M(count, "uint32"), M(domains).by(OFF(count)), M(max_count, "uint32"));
KELTA_STRUCT(lsa_RefDomainList, "lsa.RefDomainList", T_PUBLIC);

static constexpr auto lsa_TransName_rows =
    KELTA_ROWS(lsa_TransName, M(use, "lsa_SidType"), M(name), M(domain_index, "uint32"));
KELTA_STRUCT(lsa_TransName, "lsa.TransName", T_PUBLIC);

static constexpr auto lsa_TransNameArray_rows =
    KELTA_ROWS(lsa_TransNameArray, M(count, "uint32"), M(names).by(OFF(count)));
KELTA_STRUCT(lsa_TransNameArray, "lsa.TransNameArray", T_PUBLIC);

static constexpr auto lsa_ForestTrustDomain_rows =
    KELTA_ROWS(lsa_ForestTrustDomain, M(sid, "dom_sid2").with(F_SID2), M(dns_name), M(netbios_name));
KELTA_STRUCT(lsa_ForestTrustDomain, "lsa.ForestTrustDomain", T_PUBLIC);

static constexpr auto lsa_ForestTrustBytes_rows =
    KELTA_ROWS(lsa_ForestTrustBytes, M(length, "uint32"), M(data, "uint8").by(OFF(length)));
KELTA_STRUCT(lsa_ForestTrustBytes, "lsa.ForestTrustBytes", T_PUBLIC);

static constexpr auto lsa_ForestTrustData_rows =
    KELTA_ROWS(lsa_ForestTrustData, M(name), M(domain), M(bytes));
static constexpr auto lsa_ForestTrustData_levels = KELTA_LEVELS(
    lsa_ForestTrustData, {0, ARM(name)}, {1, ARM(name)}, {2, ARM(domain)}, {kDefault, ARM(bytes)});
KELTA_UNION(lsa_ForestTrustData, "lsa.ForestTrustData", T_LEVEL16, lsa_ForestTrustData_levels);

static constexpr auto lsa_ForestTrustRecord_rows =
    KELTA_ROWS(lsa_ForestTrustRecord, M(flags, "uint32"), M(type, "lsa_ForestTrustRecordType"),
               M(time, "hyper"), M(data).on(OFF(type)));
KELTA_STRUCT(lsa_ForestTrustRecord, "lsa.ForestTrustRecord", T_PUBLIC);

static constexpr auto lsa_ForestTrustEntry_rows = KELTA_ROWS(lsa_ForestTrustEntry, M(record));
KELTA_STRUCT(lsa_ForestTrustEntry, "lsa.ForestTrustEntry", T_PUBLIC);

static constexpr auto lsa_ForestTrustInformation_rows =
    KELTA_ROWS(lsa_ForestTrustInformation, M(count, "uint32"), M(entries).by(OFF(count)));
KELTA_STRUCT(lsa_ForestTrustInformation, "lsa.ForestTrustInformation", T_PUBLIC);
