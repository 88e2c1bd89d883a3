// A record file that compiles as it stands; each FAULT_* definition adds one fault that the
// row format must refuse at compile time (tests/CMakeLists.txt lists the refusals).
#include "librpc/gen_ndr/records/record.h"

#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

struct fixture_item {
    uint8_t key[16];
    uint32_t flags;
};
KELTA_DESCRIBED(fixture_item)

struct fixture_choice {
    KELTA_UNION_RECORD;
    uint32_t arm;
    Ptr<fixture_item> item;
    uint32_t number;
};
KELTA_DESCRIBED(fixture_choice)

struct fixture_call {
    struct {
        const char* name;
        uint32_t count;
    } in;
    struct {
        Array<fixture_item> items;
        NTSTATUS result;
    } out;
#if defined(FAULT_MEMBER_BESIDE_THE_PARTS)
    uint32_t stray;
#endif
};
KELTA_DESCRIBED(fixture_call)

#if defined(FAULT_STRUCT_MEMBER_WITHOUT_ROW)
static constexpr auto fixture_item_rows = KELTA_ROWS(fixture_item, M(key, "uint8"));
#elif defined(FAULT_TWO_ROWS_FOR_ONE_MEMBER)
static constexpr auto fixture_item_rows = KELTA_ROWS(fixture_item, M(key, "uint8"), M(key, "uint8"));
#elif defined(FAULT_ROWS_OUT_OF_ORDER)
static constexpr auto fixture_item_rows = KELTA_ROWS(fixture_item, M(flags, "uint32"), M(key, "uint8"));
#elif defined(FAULT_NUMBER_WITHOUT_BASE)
static constexpr auto fixture_item_rows = KELTA_ROWS(fixture_item, M(key, "uint8"), M(flags));
#else
static constexpr auto fixture_item_rows = KELTA_ROWS(fixture_item, M(key, "uint8"), M(flags, "uint32"));
#endif
KELTA_STRUCT(fixture_item, "fixture.item", 0);

#if defined(FAULT_UNION_SLOT_WITHOUT_ROW)
static constexpr auto fixture_choice_rows = KELTA_ROWS(fixture_choice, M(item));
#elif defined(FAULT_RECORD_BASE_REPEATED)
static constexpr auto fixture_choice_rows =
    KELTA_ROWS(fixture_choice, M(item, "fixture_item"), M(number, "uint32"));
#else
static constexpr auto fixture_choice_rows = KELTA_ROWS(fixture_choice, M(item), M(number, "uint32"));
#endif
// A level names its arm by member, so only a member with a row can be one, once a level.
#if defined(FAULT_LEVEL_NAMES_NO_ARM)
static constexpr auto fixture_choice_levels = KELTA_LEVELS(fixture_choice, {1, ARM(item)}, {2, ARM(arm)});
#elif defined(FAULT_LEVEL_LISTED_TWICE)
static constexpr auto fixture_choice_levels = KELTA_LEVELS(fixture_choice, {1, ARM(item)}, {1, ARM(number)});
#else
static constexpr auto fixture_choice_levels =
    KELTA_LEVELS(fixture_choice, {1, ARM(item)}, {2, ARM(number)}, {kDefault, kEmpty});
#endif
KELTA_UNION(fixture_choice, "fixture.choice", 0, fixture_choice_levels);

// An operation's rows follow its parameters' order, which need not be the members' order.
#if defined(FAULT_PARAMETER_WITHOUT_ROW)
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.name), M(in.count, "uint32"), M(out.result, "NTSTATUS").with(F_RESULT));
#elif defined(FAULT_SIDE_WRITTEN)
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.count, "uint32"), M(in.name).with(F_IN), M(out.items).by(OFF(in.count)),
               M(out.result, "NTSTATUS").with(F_RESULT));
#elif defined(FAULT_TEXT_BASE_REPEATED)
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.count, "uint32"), M(in.name, "uint8").with(F_UTF8),
               M(out.items).by(OFF(in.count)), M(out.result, "NTSTATUS").with(F_RESULT));
#else
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.count, "uint32"), M(in.name), M(out.items).by(OFF(in.count)),
               M(out.result, "NTSTATUS").with(F_RESULT));
#endif
KELTA_OPERATION(fixture_call, "fixture.call", 0);
