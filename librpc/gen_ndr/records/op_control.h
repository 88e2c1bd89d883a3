// Operation records of the LogonControl calls. Each holds its inputs and its outputs, ending
// in the status, each part in the order of the parameters, which the rows follow. None has an
// in-out parameter.
#pragma once

#include "librpc/gen_ndr/records/control.h"

#define KELTA_MODULE "netlogon"

using kelta::WERROR;

// The answer's form follows `level`.
struct netr_LogonControl {
    struct {
        const char* logon_server;
        uint32_t function_code;
        uint32_t level;
    } in;
    struct {
        netr_CONTROL_QUERY_INFORMATION* query;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonControl, 12)

// The argument's form follows `function_code`, the answer's `level`: two switches.
struct netr_LogonControl2 {
    struct {
        const char* logon_server;
        uint32_t function_code;
        uint32_t level;
        netr_CONTROL_DATA_INFORMATION* data;
    } in;
    struct {
        netr_CONTROL_QUERY_INFORMATION* query;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonControl2, 14)

// The members of netr_LogonControl2 under another operation number.
struct netr_LogonControl2Ex {
    struct {
        const char* logon_server;
        uint32_t function_code;
        uint32_t level;
        netr_CONTROL_DATA_INFORMATION* data;
    } in;
    struct {
        netr_CONTROL_QUERY_INFORMATION* query;
        WERROR result;
    } out;
};
KELTA_DESCRIBED_OPERATION(netr_LogonControl2Ex, 18)

#undef KELTA_MODULE
