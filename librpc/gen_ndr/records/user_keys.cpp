#include "librpc/gen_ndr/records/user_keys.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_USER_KEY16_rows =
    KELTA_ROWS(netr_USER_KEY16, M(length), M(size), M(flags), M(pwd).with(F_SECRET));
KELTA_STRUCT(netr_USER_KEY16, 0);

static constexpr auto netr_PasswordHistory_rows =
    KELTA_ROWS(netr_PasswordHistory, M(nt_length), M(nt_size), M(nt_flags), M(lm_length), M(lm_size),
               M(lm_flags), M(nt_history).by(OFF(nt_length)).with(F_COUNTED | F_INLINE | F_SECRET),
               M(lm_history).by(OFF(lm_length)).with(F_COUNTED | F_INLINE | F_SECRET));
KELTA_STRUCT(netr_PasswordHistory, 0);

static constexpr auto netr_USER_KEYS2_rows =
    KELTA_ROWS(netr_USER_KEYS2, M(lmpassword), M(ntpassword), M(history));
KELTA_STRUCT(netr_USER_KEYS2, 0);

static constexpr auto netr_USER_KEY_UNION_rows = KELTA_ROWS(netr_USER_KEY_UNION, M(keys2));
KELTA_STRUCT(netr_USER_KEY_UNION, 0);

static constexpr auto netr_USER_KEYS_rows = KELTA_ROWS(netr_USER_KEYS, M(version), M(keys));
KELTA_STRUCT(netr_USER_KEYS, T_PUBLIC);
