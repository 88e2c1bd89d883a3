// Operation records of the secure channel. Each is an input part, an output part (ending in
// the status) as the interface defines them; rows list the parameters in definition order.
#pragma once

#include "librpc/gen_ndr/records/secure_channel.h"

using kelta::NTSTATUS;
using kelta::WERROR;

struct netr_ServerReqChallenge {
    struct {
        const char* server_name;
        const char* computer_name;
        Ptr<netr_Credential> credentials;
    } in;
    struct {
        Ptr<netr_Credential> return_credentials;
        NTSTATUS result;
    } out;
};
KELTA_DESCRIBED(netr_ServerReqChallenge)
