#include "librpc/gen_ndr/records/op_trusts.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_NetrEnumerateTrustedDomains_rows =
    KELTA_ROWS(netr_NetrEnumerateTrustedDomains, M(in.server_name),
               M(out.trusted_domains_blob).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_NetrEnumerateTrustedDomains);

static constexpr auto netr_LogonGetTrustRid_rows =
    KELTA_ROWS(netr_LogonGetTrustRid, M(in.server_name), M(in.domain_name), M(out.rid), M(out.result));
KELTA_OPERATION(netr_LogonGetTrustRid);

static constexpr auto netr_NetrEnumerateTrustedDomainsEx_rows =
    KELTA_ROWS(netr_NetrEnumerateTrustedDomainsEx, M(in.server_name), M(out.dom_trust_list).with(F_REQUIRED),
               M(out.result));
KELTA_OPERATION(netr_NetrEnumerateTrustedDomainsEx);

static constexpr auto netr_DsrEnumerateDomainTrusts_rows =
    KELTA_ROWS(netr_DsrEnumerateDomainTrusts, M(in.server_name), M(in.trust_flags, "netr_TrustFlags"),
               M(out.trusts).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(netr_DsrEnumerateDomainTrusts);

static constexpr auto netr_DsRGetForestTrustInformation_rows =
    KELTA_ROWS(netr_DsRGetForestTrustInformation, M(in.server_name), M(in.trusted_domain_name), M(in.flags),
               M(out.forest_trust_info), M(out.result));
KELTA_OPERATION(netr_DsRGetForestTrustInformation);

static constexpr auto netr_GetForestTrustInformation_rows =
    KELTA_ROWS(netr_GetForestTrustInformation, M(in.server_name), M(in.computer_name).with(F_REQUIRED),
               M(in.credential).with(F_REQUIRED), M(out.return_authenticator).with(F_REQUIRED), M(in.flags),
               M(out.forest_trust_info), M(out.result));
KELTA_OPERATION(netr_GetForestTrustInformation);

static constexpr auto netr_Unused47_rows = KELTA_ROWS(netr_Unused47, M(out.result));
KELTA_OPERATION(netr_Unused47);
