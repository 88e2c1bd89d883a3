#include "librpc/gen_ndr/records/trusts.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_TrustInfo_rows =
    KELTA_ROWS(netr_TrustInfo, M(count), M(data).by(OFF(count)), M(entry_count), M(entries).by(OFF(count)));
KELTA_STRUCT(netr_TrustInfo, 0);

static constexpr auto netr_DomainTrust_rows = KELTA_ROWS(
    netr_DomainTrust, M(netbios_name), M(dns_name), M(trust_flags, "netr_TrustFlags"), M(parent_index),
    M(trust_type, "lsa_TrustType"), M(trust_attributes, "lsa_TrustAttributes"), M(sid).with(F_SID2), M(guid));
KELTA_STRUCT(netr_DomainTrust, T_PUBLIC);

static constexpr auto netr_DomainTrustList_rows =
    KELTA_ROWS(netr_DomainTrustList, M(count), M(array).by(OFF(count)));
KELTA_STRUCT(netr_DomainTrustList, T_PUBLIC);

static constexpr auto netr_DsRGetDCNameInfo_rows =
    KELTA_ROWS(netr_DsRGetDCNameInfo, M(dc_unc), M(dc_address),
               M(dc_address_type, "netr_DsRGetDCNameInfo_AddressType"), M(domain_guid), M(domain_name),
               M(forest_name), M(dc_flags, "netr_DsR_DcFlags"), M(dc_site_name), M(client_site_name));
KELTA_STRUCT(netr_DsRGetDCNameInfo, T_PUBLIC);

static constexpr auto netr_Blob_rows = KELTA_ROWS(netr_Blob, M(length), M(data).by(OFF(length)));
KELTA_STRUCT(netr_Blob, 0);
