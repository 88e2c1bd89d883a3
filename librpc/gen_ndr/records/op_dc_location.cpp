#include "librpc/gen_ndr/records/op_dc_location.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_GetDcName_rows = KELTA_ROWS(netr_GetDcName, M(in.logon_server).with(F_REQUIRED),
                                                       M(in.domainname), M(out.dcname), M(out.result));
KELTA_OPERATION(netr_GetDcName);

static constexpr auto netr_GetAnyDCName_rows =
    KELTA_ROWS(netr_GetAnyDCName, M(in.logon_server), M(in.domainname), M(out.dcname), M(out.result));
KELTA_OPERATION(netr_GetAnyDCName);

static constexpr auto netr_DsRGetDCName_rows =
    KELTA_ROWS(netr_DsRGetDCName, M(in.server_unc), M(in.domain_name), M(in.domain_guid), M(in.site_guid),
               M(in.flags, "netr_DsRGetDCName_flags"), M(out.info), M(out.result));
KELTA_OPERATION(netr_DsRGetDCName);

static constexpr auto netr_DsRGetDCNameEx_rows =
    KELTA_ROWS(netr_DsRGetDCNameEx, M(in.server_unc), M(in.domain_name), M(in.domain_guid), M(in.site_name),
               M(in.flags, "netr_DsRGetDCName_flags"), M(out.info), M(out.result));
KELTA_OPERATION(netr_DsRGetDCNameEx);

static constexpr auto netr_DsRGetSiteName_rows =
    KELTA_ROWS(netr_DsRGetSiteName, M(in.computer_name), M(out.site), M(out.result));
KELTA_OPERATION(netr_DsRGetSiteName);

static constexpr auto netr_DsRAddressToSitenamesW_rows =
    KELTA_ROWS(netr_DsRAddressToSitenamesW, M(in.server_name), M(in.count).with(F_HIDDEN),
               M(in.addresses).by(OFF(in.count)).with(F_REQUIRED), M(out.ctr), M(out.result));
KELTA_OPERATION(netr_DsRAddressToSitenamesW);

static constexpr auto netr_DsRGetDCNameEx2_rows =
    KELTA_ROWS(netr_DsRGetDCNameEx2, M(in.server_unc), M(in.client_account), M(in.mask, "samr_AcctFlags"),
               M(in.domain_name), M(in.domain_guid), M(in.site_name), M(in.flags, "netr_DsRGetDCName_flags"),
               M(out.info), M(out.result));
KELTA_OPERATION(netr_DsRGetDCNameEx2);

static constexpr auto netr_DsRAddressToSitenamesExW_rows =
    KELTA_ROWS(netr_DsRAddressToSitenamesExW, M(in.server_name), M(in.count).with(F_HIDDEN),
               M(in.addresses).by(OFF(in.count)).with(F_REQUIRED), M(out.ctr), M(out.result));
KELTA_OPERATION(netr_DsRAddressToSitenamesExW);

static constexpr auto netr_DsrGetDcSiteCoverageW_rows =
    KELTA_ROWS(netr_DsrGetDcSiteCoverageW, M(in.server_name), M(out.ctr), M(out.result));
KELTA_OPERATION(netr_DsrGetDcSiteCoverageW);

static constexpr auto netr_DsrDeregisterDNSHostRecords_rows =
    KELTA_ROWS(netr_DsrDeregisterDNSHostRecords, M(in.server_name), M(in.domain), M(in.domain_guid),
               M(in.dsa_guid), M(in.dns_host).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_DsrDeregisterDNSHostRecords);

static constexpr auto netr_DsrUpdateReadOnlyServerDnsRecords_rows = KELTA_ROWS(
    netr_DsrUpdateReadOnlyServerDnsRecords, M(in.server_name), M(in.computer_name).with(F_REQUIRED),
    M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED), M(in.site_name),
    M(in.dns_ttl), M(in.dns_names).with(F_REQUIRED), M(out.dns_names).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_DsrUpdateReadOnlyServerDnsRecords);
