#include "librpc/gen_ndr/records/op_control.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_LogonControl_rows =
    KELTA_ROWS(netr_LogonControl, M(in.logon_server), M(in.function_code, "netr_LogonControlCode"),
               M(in.level), M(out.query).on(OFF(in.level)), M(out.result));
KELTA_OPERATION(netr_LogonControl);

static constexpr auto netr_LogonControl2_rows = KELTA_ROWS(
    netr_LogonControl2, M(in.logon_server), M(in.function_code, "netr_LogonControlCode"), M(in.level),
    M(in.data).on(OFF(in.function_code)), M(out.query).on(OFF(in.level)), M(out.result));
KELTA_OPERATION(netr_LogonControl2);

static constexpr auto netr_LogonControl2Ex_rows = KELTA_ROWS(
    netr_LogonControl2Ex, M(in.logon_server), M(in.function_code, "netr_LogonControlCode"), M(in.level),
    M(in.data).on(OFF(in.function_code)), M(out.query).on(OFF(in.level)), M(out.result));
KELTA_OPERATION(netr_LogonControl2Ex);
