#include "librpc/gen_ndr/records/op_control.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_LogonControl_rows =
    KELTA_ROWS(netr_LogonControl, M(in.logon_server), M(in.function_code, "netr_LogonControlCode"),
               M(in.level, "uint32"), M(out.query).on(OFF(in.level)), M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_LogonControl, "netlogon.netr_LogonControl");

static constexpr auto netr_LogonControl2_rows =
    KELTA_ROWS(netr_LogonControl2, M(in.logon_server), M(in.function_code, "netr_LogonControlCode"),
               M(in.level, "uint32"), M(in.data).on(OFF(in.function_code)), M(out.query).on(OFF(in.level)),
               M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_LogonControl2, "netlogon.netr_LogonControl2");

static constexpr auto netr_LogonControl2Ex_rows =
    KELTA_ROWS(netr_LogonControl2Ex, M(in.logon_server), M(in.function_code, "netr_LogonControlCode"),
               M(in.level, "uint32"), M(in.data).on(OFF(in.function_code)), M(out.query).on(OFF(in.level)),
               M(out.result, "WERROR").with(F_RESULT));
KELTA_OPERATION(netr_LogonControl2Ex, "netlogon.netr_LogonControl2Ex");
