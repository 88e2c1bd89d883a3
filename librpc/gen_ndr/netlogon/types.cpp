#include "librpc/gen_ndr/netlogon/netlogon.h"

#define KELTA_TYPE_OBJECT(T)                                                                                 \
    KELTA_IN_MODULE(T, "netlogon");                                                                          \
    PyTypeObject T##_Type = {};
NETLOGON_DATA_TYPES(KELTA_TYPE_OBJECT)
NETLOGON_OPERATIONS(KELTA_TYPE_OBJECT)
#undef KELTA_TYPE_OBJECT

#define KELTA_ENTRY(T) {&T##_desc, &T##_Type},
const kelta::TypeEntry netlogon_types[] = {
    NETLOGON_DATA_TYPES(KELTA_ENTRY) NETLOGON_OPERATIONS(KELTA_ENTRY){
        nullptr, &netlogon_InterfaceType, {"netlogon", nullptr}, kelta::Base::connection},
    {nullptr, &netlogon_SyntaxType, {"netlogon_abstract_syntax", "abstract_syntax"}, kelta::Base::syntax},
};
#undef KELTA_ENTRY
const int netlogon_type_count = int(std::size(netlogon_types));
