#include "librpc/gen_ndr/records/op_dorvex_machine.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto dvint_DsGetDcName_rows =
    KELTA_ROWS(dvint_DsGetDcName, M(in.domain_name).with(F_REQUIRED | F_UTF8), M(in.domain_guid),
               M(in.site_name).with(F_UTF8), M(in.flags), M(out.dc_info), M(out.result));
KELTA_OPERATION(dvint_DsGetDcName);

static constexpr auto dvint_CheckMachineAccount_rows = KELTA_ROWS(dvint_CheckMachineAccount, M(out.result));
KELTA_OPERATION(dvint_CheckMachineAccount);

static constexpr auto dvint_ChangeMachineAccount_rows =
    KELTA_ROWS(dvint_ChangeMachineAccount, M(in.dcname).with(F_UTF8), M(out.result));
KELTA_OPERATION(dvint_ChangeMachineAccount);

static constexpr auto dvint_PingDc_rows = KELTA_ROWS(dvint_PingDc, M(out.dcname).with(F_UTF8), M(out.result));
KELTA_OPERATION(dvint_PingDc);

static constexpr auto dvint_ListTrustedDomains_rows =
    KELTA_ROWS(dvint_ListTrustedDomains, M(in.client_name).with(F_REQUIRED | F_UTF8), M(in.client_pid),
               M(out.domains).with(F_REQUIRED), M(out.result));
KELTA_OPERATION(dvint_ListTrustedDomains);

static constexpr auto dvint_InitConnection_rows =
    KELTA_ROWS(dvint_InitConnection, M(in.dcname).with(F_REQUIRED | F_UTF8), M(out.name).with(F_UTF8),
               M(out.alt_name).with(F_UTF8), M(out.sid).with(F_REQUIRED), M(out.flags, "DomainInfoFlags"),
               M(out.result));
KELTA_OPERATION(dvint_InitConnection);
