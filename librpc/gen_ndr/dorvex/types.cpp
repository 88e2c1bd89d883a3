#include "librpc/gen_ndr/dorvex/dorvex.h"

#define KELTA_TYPE_OBJECT(T)                                                                                 \
    KELTA_IN_MODULE(T, "dorvex");                                                                            \
    PyTypeObject T##_Type = {};
DORVEX_DATA_TYPES(KELTA_TYPE_OBJECT)
DORVEX_OPERATIONS(KELTA_TYPE_OBJECT)
#undef KELTA_TYPE_OBJECT

#define KELTA_ENTRY(T) {&T##_desc, &T##_Type},
const kelta::TypeEntry dorvex_types[] = {
    DORVEX_DATA_TYPES(KELTA_ENTRY) DORVEX_OPERATIONS(KELTA_ENTRY){
        nullptr, &dorvex_InterfaceType, {"dorvex", nullptr}, kelta::Base::connection},
    {nullptr, &dorvex_SyntaxType, {"dorvex_abstract_syntax", "abstract_syntax"}, kelta::Base::syntax},
};
#undef KELTA_ENTRY
const int dorvex_type_count = int(std::size(dorvex_types));
