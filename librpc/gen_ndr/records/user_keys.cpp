#include "librpc/gen_ndr/records/user_keys.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_USER_KEY16_rows = KELTA_ROWS(
    netr_USER_KEY16, M(length, "uint16"), M(size, "uint16"), M(flags, "uint32"), M(pwd).with(F_SECRET));
KELTA_STRUCT(netr_USER_KEY16, "netlogon.netr_USER_KEY16", 0);

static constexpr auto netr_PasswordHistory_rows =
    KELTA_ROWS(netr_PasswordHistory, M(nt_length, "uint16"), M(nt_size, "uint16"), M(nt_flags, "uint32"),
               M(lm_length, "uint16"), M(lm_size, "uint16"), M(lm_flags, "uint32"),
               M(nt_history, "uint8").by(OFF(nt_length)).with(F_COUNTED | F_INLINE | F_SECRET),
               M(lm_history, "uint8").by(OFF(lm_length)).with(F_COUNTED | F_INLINE | F_SECRET));
KELTA_STRUCT(netr_PasswordHistory, "netlogon.netr_PasswordHistory", 0);

static constexpr auto netr_USER_KEYS2_rows =
    KELTA_ROWS(netr_USER_KEYS2, M(lmpassword), M(ntpassword), M(history));
KELTA_STRUCT(netr_USER_KEYS2, "netlogon.netr_USER_KEYS2", 0);

static constexpr auto netr_USER_KEY_UNION_rows = KELTA_ROWS(netr_USER_KEY_UNION, M(keys2));
KELTA_STRUCT(netr_USER_KEY_UNION, "netlogon.netr_USER_KEY_UNION", 0);

static constexpr auto netr_USER_KEYS_rows = KELTA_ROWS(netr_USER_KEYS, M(version, "uint32"), M(keys));
KELTA_STRUCT(netr_USER_KEYS, "netlogon.netr_USER_KEYS", T_PUBLIC);
