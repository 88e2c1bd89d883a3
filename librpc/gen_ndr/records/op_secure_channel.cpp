#include "librpc/gen_ndr/records/op_secure_channel.h"

using namespace kelta;

static constexpr auto netr_ServerReqChallenge_rows =
    KELTA_ROWS(netr_ServerReqChallenge, M(in.server_name, "uint16").with(F_IN),
               M(in.computer_name, "uint16").with(F_IN | F_REQUIRED),
               M(in.credentials, "netr_Credential").with(F_IN | F_REQUIRED),
               M(out.return_credentials, "netr_Credential").with(F_OUT | F_REQUIRED),
               M(out.result, "NTSTATUS").with(F_OUT | F_RESULT));
KELTA_OPERATION(netr_ServerReqChallenge, "netlogon.netr_ServerReqChallenge", 4);
