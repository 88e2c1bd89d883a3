// What the netlogon module is made of: its types, its constants and its client methods.
#pragma once

#include "host/glue/connection.h"
#include "host/ndr/ndr.h"
#include "librpc/gen_ndr/conventions/module.h"
#include "librpc/gen_ndr/netlogon/types.h"

#define KELTA_DECLARE_TYPE(T) extern PyTypeObject T##_Type;
NETLOGON_DATA_TYPES(KELTA_DECLARE_TYPE)
NETLOGON_OPERATIONS(KELTA_DECLARE_TYPE)
#undef KELTA_DECLARE_TYPE

extern PyTypeObject netlogon_InterfaceType;
extern PyTypeObject netlogon_SyntaxType;
extern const kelta::TypeEntry netlogon_types[];
extern const int netlogon_type_count;
extern const kelta::Constant netlogon_constants[];
extern const int netlogon_constant_count;
extern const ndr_interface_table ndr_table_netlogon;
// The client methods of the connection type, in operation-number order, ended by an all-zero row.
extern const PyNdrRpcMethodDef py_ndr_netlogon_methods[];
