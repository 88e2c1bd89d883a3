#include "librpc/gen_ndr/records/op_dc_location.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_GetDcName_rows =
    KELTA_ROWS(netr_GetDcName, M(in.logon_server, "uint16").with(F_REQUIRED), M(in.domainname, "uint16"),
               M(out.dcname, "uint16"), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_GetDcName, "netlogon.netr_GetDcName", 11);

static constexpr auto netr_GetAnyDCName_rows =
    KELTA_ROWS(netr_GetAnyDCName, M(in.logon_server, "uint16"), M(in.domainname, "uint16"),
               M(out.dcname, "uint16"), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_GetAnyDCName, "netlogon.netr_GetAnyDCName", 13);

static constexpr auto netr_DsRGetDCName_rows =
    KELTA_ROWS(netr_DsRGetDCName, M(in.server_unc, "uint16"), M(in.domain_name, "uint16"),
               M(in.domain_guid, "GUID"), M(in.site_guid, "GUID"), M(in.flags, "netr_DsRGetDCName_flags"),
               M(out.info, "netr_DsRGetDCNameInfo"), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsRGetDCName, "netlogon.netr_DsRGetDCName", 20);

static constexpr auto netr_DsRGetDCNameEx_rows =
    KELTA_ROWS(netr_DsRGetDCNameEx, M(in.server_unc, "uint16"), M(in.domain_name, "uint16"),
               M(in.domain_guid, "GUID"), M(in.site_name, "uint16"), M(in.flags, "netr_DsRGetDCName_flags"),
               M(out.info, "netr_DsRGetDCNameInfo"), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsRGetDCNameEx, "netlogon.netr_DsRGetDCNameEx", 27);

static constexpr auto netr_DsRGetSiteName_rows =
    KELTA_ROWS(netr_DsRGetSiteName, M(in.computer_name, "uint16"), M(out.site, "uint16"),
               M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsRGetSiteName, "netlogon.netr_DsRGetSiteName", 28);

static constexpr auto netr_DsRAddressToSitenamesW_rows =
    KELTA_ROWS(netr_DsRAddressToSitenamesW, M(in.server_name, "uint16"), M(in.count, "uint32").with(F_HIDDEN),
               M(in.addresses, "netr_DsRAddress").by(OFF(in.count)).with(F_REQUIRED),
               M(out.ctr, "netr_DsRAddressToSitenamesWCtr"), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsRAddressToSitenamesW, "netlogon.netr_DsRAddressToSitenamesW", 33);

static constexpr auto netr_DsRGetDCNameEx2_rows =
    KELTA_ROWS(netr_DsRGetDCNameEx2, M(in.server_unc, "uint16"), M(in.client_account, "uint16"),
               M(in.mask, "samr_AcctFlags"), M(in.domain_name, "uint16"), M(in.domain_guid, "GUID"),
               M(in.site_name, "uint16"), M(in.flags, "netr_DsRGetDCName_flags"),
               M(out.info, "netr_DsRGetDCNameInfo"), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsRGetDCNameEx2, "netlogon.netr_DsRGetDCNameEx2", 34);

static constexpr auto netr_DsRAddressToSitenamesExW_rows = KELTA_ROWS(
    netr_DsRAddressToSitenamesExW, M(in.server_name, "uint16"), M(in.count, "uint32").with(F_HIDDEN),
    M(in.addresses, "netr_DsRAddress").by(OFF(in.count)).with(F_REQUIRED),
    M(out.ctr, "netr_DsRAddressToSitenamesExWCtr"), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsRAddressToSitenamesExW, "netlogon.netr_DsRAddressToSitenamesExW", 37);

static constexpr auto netr_DsrGetDcSiteCoverageW_rows =
    KELTA_ROWS(netr_DsrGetDcSiteCoverageW, M(in.server_name, "uint16"), M(out.ctr, "DcSitesCtr"),
               M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsrGetDcSiteCoverageW, "netlogon.netr_DsrGetDcSiteCoverageW", 38);

static constexpr auto netr_DsrDeregisterDNSHostRecords_rows =
    KELTA_ROWS(netr_DsrDeregisterDNSHostRecords, M(in.server_name, "uint16"), M(in.domain, "uint16"),
               M(in.domain_guid, "GUID"), M(in.dsa_guid, "GUID"), M(in.dns_host, "uint16").with(F_REQUIRED),
               M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsrDeregisterDNSHostRecords, "netlogon.netr_DsrDeregisterDNSHostRecords", 41);

static constexpr auto netr_DsrUpdateReadOnlyServerDnsRecords_rows = KELTA_ROWS(
    netr_DsrUpdateReadOnlyServerDnsRecords, M(in.server_name, "uint16"),
    M(in.computer_name, "uint16").with(F_REQUIRED), M(in.credential, "netr_Authenticator").with(F_REQUIRED),
    M(out.return_authenticator, "netr_Authenticator").with(F_REQUIRED), M(in.site_name, "uint16"),
    M(in.dns_ttl, "uint32"), M(in.dns_names, "NL_DNS_NAME_INFO_ARRAY").with(F_REQUIRED),
    M(out.dns_names, "NL_DNS_NAME_INFO_ARRAY").with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_DsrUpdateReadOnlyServerDnsRecords, "netlogon.netr_DsrUpdateReadOnlyServerDnsRecords",
                48);
