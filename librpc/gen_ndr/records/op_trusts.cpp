#include "librpc/gen_ndr/records/op_trusts.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_NetrEnumerateTrustedDomains_rows =
    KELTA_ROWS(netr_NetrEnumerateTrustedDomains, M(in.server_name),
               M(out.trusted_domains_blob).with(F_REQUIRED), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_NetrEnumerateTrustedDomains, "netlogon.netr_NetrEnumerateTrustedDomains");

static constexpr auto netr_LogonGetTrustRid_rows =
    KELTA_ROWS(netr_LogonGetTrustRid, M(in.server_name), M(in.domain_name), M(out.rid, "uint32"),
               M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_LogonGetTrustRid, "netlogon.netr_LogonGetTrustRid");

static constexpr auto netr_NetrEnumerateTrustedDomainsEx_rows =
    KELTA_ROWS(netr_NetrEnumerateTrustedDomainsEx, M(in.server_name), M(out.dom_trust_list).with(F_REQUIRED),
               M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_NetrEnumerateTrustedDomainsEx, "netlogon.netr_NetrEnumerateTrustedDomainsEx");

static constexpr auto netr_DsrEnumerateDomainTrusts_rows =
    KELTA_ROWS(netr_DsrEnumerateDomainTrusts, M(in.server_name), M(in.trust_flags, "netr_TrustFlags"),
               M(out.trusts).with(F_REQUIRED), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsrEnumerateDomainTrusts, "netlogon.netr_DsrEnumerateDomainTrusts");

static constexpr auto netr_DsRGetForestTrustInformation_rows =
    KELTA_ROWS(netr_DsRGetForestTrustInformation, M(in.server_name), M(in.trusted_domain_name),
               M(in.flags, "uint32"), M(out.forest_trust_info), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_DsRGetForestTrustInformation, "netlogon.netr_DsRGetForestTrustInformation");

static constexpr auto netr_GetForestTrustInformation_rows =
    KELTA_ROWS(netr_GetForestTrustInformation, M(in.server_name), M(in.computer_name).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED),
               M(in.flags, "uint32"), M(out.forest_trust_info), M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_GetForestTrustInformation, "netlogon.netr_GetForestTrustInformation");

static constexpr auto netr_Unused47_rows =
    KELTA_ROWS(netr_Unused47, M(out.result, "NTSTATUS").with(F_RESULT));
KELTA_OPERATION(netr_Unused47, "netlogon.netr_Unused47");
