// A record file that compiles as it stands; each FAULT_* definition adds one fault that the
// row format, or an interface's table of calls, must refuse at compile time (tests/CMakeLists.txt
// lists the refusals).
#include "librpc/gen_ndr/records/record.h"

#include "host/ndr/ndr.h"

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
KELTA_DESCRIBED_OPERATION(fixture_call, 3)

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
static constexpr Level fixture_choice_levels[] = {{1, 0}, {2, 1}};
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
KELTA_OPERATION(fixture_call, "fixture.call");

// An interface's table of calls takes its size from the numbers of the operations listed, which
// must ascend once each, as the method rows do.
constexpr NumberedCall fixture_operations[] = {
    {opnum_of(static_cast<fixture_call*>(nullptr)), {"fixture_call", &fixture_call_desc}},
#if defined(FAULT_OPERATION_LISTED_TWICE)
    {opnum_of(static_cast<fixture_call*>(nullptr)), {"fixture_call", &fixture_call_desc}},
#endif
};
constexpr auto fixture_calls = calls_by_number<fixture_operations>();
static_assert(fixture_calls.size() == 4 && fixture_calls[3].type == &fixture_call_desc &&
              !fixture_calls[0].type);
