// A record file that compiles as it stands; each FAULT_* definition adds one fault that the
// row format, or an interface's table of calls, must refuse at compile time (tests/CMakeLists.txt
// lists the refusals).
#include "librpc/gen_ndr/records/record.h"

#include "host/ndr/ndr.h"

#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

// Stays defined across the KELTA_DESCRIBED lines and the operation's, down to the #undef.
// KELTA_IN_MODULE further down compares fixture_item with this same text, so the two change
// together.
#define KELTA_MODULE "fixture"

struct dom_sid {
    uint8_t sub_auth_count;
};
KELTA_DESCRIBED(dom_sid)

struct fixture_item {
    uint8_t key[16];
    uint32_t flags;
    // An enumeration's row has to name it: M(kind) alone is refused, and so is naming its width,
    // "uint16".
    enum16 kind;
    // Its row carries F_SID2; writing the base "dom_sid2" in the row instead is one of the faults.
    Ptr<dom_sid> sid;
};
KELTA_DESCRIBED(fixture_item)

struct fixture_choice {
    KELTA_UNION_RECORD;
    // Has no row even in the accepted form, which is what makes ARM(arm) a fault among the levels.
    uint32_t arm;
    Ptr<fixture_item> item;
    uint32_t number;
};
KELTA_DESCRIBED(fixture_choice)

// `state` is an in-out parameter: a member of both parts.
struct fixture_call {
    struct {
        const char* name;
        uint32_t count;
        // Declared again with the same type in `out`; the rows then list in.state and out.state
        // next to each other.
        uint32_t* state;
    } in;
    struct {
        uint32_t* state;
        // Its length is in the other part: the row ties it to in.count through by(OFF(in.count)).
        Array<fixture_item> items;
#if defined(FAULT_RESULT_NOT_A_STATUS)
        uint32_t result;
#else
        NTSTATUS result;
#endif
    } out;
#if defined(FAULT_MEMBER_BESIDE_THE_PARTS)
    // Lies outside both `in` and `out`, and no row mentions it.
    uint32_t stray;
#endif
};
// The 3 is the operation's number. It fixes the table at the end of the file: index 3 holds this
// call and the size is 3 + 1 = 4.
KELTA_DESCRIBED_OPERATION(fixture_call, 3)

#undef KELTA_MODULE

#if defined(FAULT_TYPE_IN_ANOTHER_MODULE)
KELTA_IN_MODULE(fixture_item, "netlogon");
#else
KELTA_IN_MODULE(fixture_item, "fixture");
#endif

static constexpr auto dom_sid_rows = KELTA_ROWS(dom_sid, M(sub_auth_count));
KELTA_STRUCT(dom_sid, 0);

#if defined(FAULT_STRUCT_MEMBER_WITHOUT_ROW)
static constexpr auto fixture_item_rows = KELTA_ROWS(fixture_item, M(key), M(flags), M(kind, "fixture_Kind"));
#elif defined(FAULT_TWO_ROWS_FOR_ONE_MEMBER)
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key), M(key), M(flags), M(kind, "fixture_Kind"), M(sid).with(F_SID2));
#elif defined(FAULT_ROWS_OUT_OF_ORDER)
// `flags` stands before `key`, although the record declares `key` first.
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(flags), M(key), M(kind, "fixture_Kind"), M(sid).with(F_SID2));
#elif defined(FAULT_NUMBER_WITHOUT_BASE)
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key), M(flags), M(kind), M(sid).with(F_SID2));
#elif defined(FAULT_NUMBER_BASE_REPEATED)
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key), M(flags, "uint32"), M(kind, "fixture_Kind"), M(sid).with(F_SID2));
#elif defined(FAULT_NUMBER_BASE_OF_ANOTHER_WIDTH)
// `flags` is 32 bits wide and the base says 16. The variant before this one names the right width
// and is refused for being redundant.
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key), M(flags, "uint16"), M(kind, "fixture_Kind"), M(sid).with(F_SID2));
#elif defined(FAULT_ITEM_BASE_OF_ANOTHER_WIDTH)
// For an array the base describes one item: `key` holds 1-byte items, and "uint32" would make each
// 4 bytes.
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key, "uint32"), M(flags), M(kind, "fixture_Kind"), M(sid).with(F_SID2));
#elif defined(FAULT_ENUMERATION_NAMED_BY_WIDTH)
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key), M(flags), M(kind, "uint16"), M(sid).with(F_SID2));
#elif defined(FAULT_SID2_BASE_WRITTEN)
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key), M(flags), M(kind, "fixture_Kind"), M(sid, "dom_sid2"));
#elif defined(FAULT_SID2_FLAG_ON_ANOTHER_MEMBER)
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key), M(flags).with(F_SID2), M(kind, "fixture_Kind"), M(sid).with(F_SID2));
#else
// The accepted form. Each variant above departs from it in one respect, so a change to
// fixture_item has to be carried into all of them, or they would be refused for some other reason
// than the one they test.
static constexpr auto fixture_item_rows =
    KELTA_ROWS(fixture_item, M(key), M(flags), M(kind, "fixture_Kind"), M(sid).with(F_SID2));
#endif
KELTA_STRUCT(fixture_item, 0);

#if defined(FAULT_UNION_SLOT_WITHOUT_ROW)
// Leaves out `number`, a slot that level 2 selects in the accepted levels.
static constexpr auto fixture_choice_rows = KELTA_ROWS(fixture_choice, M(item));
#elif defined(FAULT_RECORD_BASE_REPEATED)
// The base repeats what Ptr<fixture_item> already tells.
static constexpr auto fixture_choice_rows = KELTA_ROWS(fixture_choice, M(item, "fixture_item"), M(number));
#else
static constexpr auto fixture_choice_rows = KELTA_ROWS(fixture_choice, M(item), M(number));
#endif
// A level names its arm by member, so only a member with a row can be one, once a level.
#if defined(FAULT_LEVEL_NAMES_NO_ARM)
static constexpr auto fixture_choice_levels = KELTA_LEVELS(fixture_choice, {1, ARM(item)}, {2, ARM(arm)});
#elif defined(FAULT_LEVEL_LISTED_TWICE)
// Level 1 is given two different arms, so it would not settle which member is held.
static constexpr auto fixture_choice_levels = KELTA_LEVELS(fixture_choice, {1, ARM(item)}, {1, ARM(number)});
#else
// Level 1 selects `item`, level 2 selects `number`, and the default entry covers other levels with
// no arm.
static constexpr auto fixture_choice_levels =
    KELTA_LEVELS(fixture_choice, {1, ARM(item)}, {2, ARM(number)}, {kDefault, kEmpty});
#endif
KELTA_UNION(fixture_choice, 0, fixture_choice_levels);

// An operation's rows follow its parameters: each part's members in their order, an in-out
// parameter's output row right after its input row, the outputs of their own where they fall.
#if defined(FAULT_PARAMETER_WITHOUT_ROW)
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.name), M(in.count), M(in.state), M(out.state), M(out.result));
#elif defined(FAULT_SIDE_WRITTEN)
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.name).with(F_IN), M(in.count), M(in.state), M(out.state),
               M(out.items).by(OFF(in.count)), M(out.result));
#elif defined(FAULT_TEXT_BASE_REPEATED)
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.name, "uint8").with(F_UTF8), M(in.count), M(in.state), M(out.state),
               M(out.items).by(OFF(in.count)), M(out.result));
#elif defined(FAULT_RESULT_FLAG_WRITTEN)
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.name), M(in.count), M(in.state), M(out.state),
               M(out.items).by(OFF(in.count)), M(out.result).with(F_RESULT));
#elif defined(FAULT_PARAMETERS_OUT_OF_ORDER)
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.count), M(in.name), M(in.state), M(out.state),
               M(out.items).by(OFF(in.count)), M(out.result));
#elif defined(FAULT_IN_OUT_PARAMETER_APART)
// Both `state` rows are present and adjacent, but the output row comes before the input row.
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.name), M(in.count), M(out.state), M(in.state),
               M(out.items).by(OFF(in.count)), M(out.result));
#else
// `items` is declared after out.state and before `result`, so its row falls between theirs. The
// count it refers to, in.count, has its row earlier.
static constexpr auto fixture_call_rows =
    KELTA_ROWS(fixture_call, M(in.name), M(in.count), M(in.state), M(out.state),
               M(out.items).by(OFF(in.count)), M(out.result));
#endif
KELTA_OPERATION(fixture_call);

// An interface's table of calls takes its size from the numbers of the operations listed, which
// must ascend once each, as the method rows do.
constexpr NumberedCall fixture_operations[] = {
    {opnum_of(static_cast<fixture_call*>(nullptr)), {"fixture_call", &fixture_call_desc}},
#if defined(FAULT_OPERATION_LISTED_TWICE)
    {opnum_of(static_cast<fixture_call*>(nullptr)), {"fixture_call", &fixture_call_desc}},
#endif
};
constexpr auto fixture_calls = calls_by_number<fixture_operations>();
// Numbers 0 to 2 belong to no listed operation; their slots exist but have a null type, which is
// checked here on slot 0. Code that indexes such a table by number has to expect empty slots.
static_assert(fixture_calls.size() == 4 && fixture_calls[3].type == &fixture_call_desc &&
              !fixture_calls[0].type);
