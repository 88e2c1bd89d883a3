#include "librpc/gen_ndr/records/siblings.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto GUID_rows =
    KELTA_ROWS(GUID, M(time_low), M(time_mid), M(time_hi_and_version), M(clock_seq), M(node));
KELTA_STRUCT(GUID, T_PUBLIC);

static constexpr auto ndr_syntax_id_rows = KELTA_ROWS(ndr_syntax_id, M(uuid), M(if_version));
KELTA_STRUCT(ndr_syntax_id, T_PUBLIC);

static constexpr auto dom_sid_rows =
    KELTA_ROWS(dom_sid, M(sid_rev_num), M(num_auths), M(id_auth), M(sub_auths));
KELTA_STRUCT(dom_sid, T_PUBLIC);

static constexpr auto sec_desc_buf_rows = KELTA_ROWS(sec_desc_buf, M(size), M(descriptor).by(OFF(size)));
KELTA_STRUCT(sec_desc_buf, T_PUBLIC | T_NO_PAD);

static constexpr auto unixid_rows = KELTA_ROWS(unixid, M(id), M(type, "id_type"));
KELTA_STRUCT(unixid, T_PUBLIC);

static constexpr auto samr_Password_rows = KELTA_ROWS(samr_Password, M(data));
KELTA_STRUCT(samr_Password, T_PUBLIC | T_SECRET);

static constexpr auto samr_LogonHours_rows =
    KELTA_ROWS(samr_LogonHours, M(units_per_week), M(hours).by(OFF(units_per_week)).counted(Count::bits));
KELTA_STRUCT(samr_LogonHours, T_PUBLIC);

static constexpr auto samr_RidWithAttribute_rows =
    KELTA_ROWS(samr_RidWithAttribute, M(rid), M(attributes, "samr_GroupAttrs"));
KELTA_STRUCT(samr_RidWithAttribute, T_PUBLIC);

static constexpr auto samr_RidWithAttributeArray_rows =
    KELTA_ROWS(samr_RidWithAttributeArray, M(count), M(rids).by(OFF(count)));
KELTA_STRUCT(samr_RidWithAttributeArray, T_PUBLIC | T_NO_PAD);

static constexpr auto samr_DomInfo1_rows =
    KELTA_ROWS(samr_DomInfo1, M(min_password_length), M(password_history_length),
               M(password_properties, "samr_PasswordProperties"), M(max_password_age), M(min_password_age));
KELTA_STRUCT(samr_DomInfo1, T_PUBLIC);

static constexpr auto lsa_String_rows = KELTA_ROWS(lsa_String, M(string));
KELTA_STRUCT(lsa_String, T_PUBLIC);

static constexpr auto lsa_StringLarge_rows = KELTA_ROWS(lsa_StringLarge, M(string));
KELTA_STRUCT(lsa_StringLarge, T_PUBLIC);

static constexpr auto lsa_BinaryString_rows =
    KELTA_ROWS(lsa_BinaryString, M(length), M(words).by(OFF(length)).counted(Count::half));
KELTA_STRUCT(lsa_BinaryString, T_PUBLIC);

static constexpr auto lsa_SidEntry_rows = KELTA_ROWS(lsa_SidEntry, M(sid).with(F_SID2));
KELTA_STRUCT(lsa_SidEntry, T_PUBLIC);

static constexpr auto lsa_SidArray_rows = KELTA_ROWS(lsa_SidArray, M(count), M(sids).by(OFF(count)));
KELTA_STRUCT(lsa_SidArray, T_PUBLIC);

static constexpr auto lsa_RefDomain_rows = KELTA_ROWS(lsa_RefDomain, M(name), M(sid).with(F_SID2));
KELTA_STRUCT(lsa_RefDomain, T_PUBLIC);

static constexpr auto lsa_RefDomainList_rows =
    KELTA_ROWS(lsa_RefDomainList, M(count), M(domains).by(OFF(count)), M(max_count));
KELTA_STRUCT(lsa_RefDomainList, T_PUBLIC);

static constexpr auto lsa_TransName_rows =
    KELTA_ROWS(lsa_TransName, M(use, "lsa_SidType"), M(name), M(domain_index));
KELTA_STRUCT(lsa_TransName, T_PUBLIC);

static constexpr auto lsa_TransNameArray_rows =
    KELTA_ROWS(lsa_TransNameArray, M(count), M(names).by(OFF(count)));
KELTA_STRUCT(lsa_TransNameArray, T_PUBLIC);

static constexpr auto lsa_ForestTrustDomain_rows =
    KELTA_ROWS(lsa_ForestTrustDomain, M(sid).with(F_SID2), M(dns_name), M(netbios_name));
KELTA_STRUCT(lsa_ForestTrustDomain, T_PUBLIC);

static constexpr auto lsa_ForestTrustBytes_rows =
    KELTA_ROWS(lsa_ForestTrustBytes, M(length), M(data).by(OFF(length)));
KELTA_STRUCT(lsa_ForestTrustBytes, T_PUBLIC);

static constexpr auto lsa_ForestTrustData_rows =
    KELTA_ROWS(lsa_ForestTrustData, M(name), M(domain), M(bytes));
static constexpr auto lsa_ForestTrustData_levels = KELTA_LEVELS(
    lsa_ForestTrustData, {0, ARM(name)}, {1, ARM(name)}, {2, ARM(domain)}, {kDefault, ARM(bytes)});
KELTA_UNION(lsa_ForestTrustData, T_LEVEL16, lsa_ForestTrustData_levels);

static constexpr auto lsa_ForestTrustRecord_rows = KELTA_ROWS(
    lsa_ForestTrustRecord, M(flags), M(type, "lsa_ForestTrustRecordType"), M(time), M(data).on(OFF(type)));
KELTA_STRUCT(lsa_ForestTrustRecord, T_PUBLIC);

static constexpr auto lsa_ForestTrustEntry_rows = KELTA_ROWS(lsa_ForestTrustEntry, M(record));
KELTA_STRUCT(lsa_ForestTrustEntry, T_PUBLIC);

static constexpr auto lsa_ForestTrustInformation_rows =
    KELTA_ROWS(lsa_ForestTrustInformation, M(count), M(entries).by(OFF(count)));
KELTA_STRUCT(lsa_ForestTrustInformation, T_PUBLIC);
