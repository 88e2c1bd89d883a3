// Secure-channel records: credentials, authenticators, the server's pair of challenges,
// the encrypted password buffer, the password version and the capabilities union.
#pragma once

#include "librpc/gen_ndr/records/siblings.h"

#define KELTA_MODULE "netlogon"

struct netr_Credential {
    uint8_t data[8];
};
KELTA_DESCRIBED(netr_Credential)

struct netr_Authenticator {
    netr_Credential cred;
    kelta::time_t32 timestamp;
};
KELTA_DESCRIBED(netr_Authenticator)

struct netlogon_server_pipe_state {
    netr_Credential client_challenge;
    netr_Credential server_challenge;
};
KELTA_DESCRIBED(netlogon_server_pipe_state)

struct netr_CryptPassword {
    uint8_t data[512];
    uint32_t length;
};
KELTA_DESCRIBED(netr_CryptPassword)

struct NL_PASSWORD_VERSION {
    uint32_t ReservedField;
    uint32_t PasswordVersionNumber;
    uint32_t PasswordVersionPresent;
};
KELTA_DESCRIBED(NL_PASSWORD_VERSION)

struct netr_Capabilities {
    KELTA_UNION_RECORD;
    uint32_t arm;
    uint32_t server_capabilities;
};
KELTA_DESCRIBED(netr_Capabilities)

#undef KELTA_MODULE
