// What the dorvex module is made of: its types, its constants and its client methods.
#pragma once

#include "host/glue/connection.h"
#include "host/ndr/ndr.h"
#include "librpc/gen_ndr/conventions/module.h"
#include "librpc/gen_ndr/dorvex/types.h"

#define KELTA_DECLARE_TYPE(T) extern PyTypeObject T##_Type;
DORVEX_DATA_TYPES(KELTA_DECLARE_TYPE)
DORVEX_OPERATIONS(KELTA_DECLARE_TYPE)
#undef KELTA_DECLARE_TYPE

extern PyTypeObject dorvex_InterfaceType;
extern PyTypeObject dorvex_SyntaxType;
extern const kelta::TypeEntry dorvex_types[];
extern const int dorvex_type_count;
extern const kelta::Constant dorvex_constants[];
extern const int dorvex_constant_count;
extern const ndr_interface_table ndr_table_dorvex;
// The client methods of the connection type, in operation-number order, ended by an all-zero row.
extern const PyNdrRpcMethodDef py_ndr_dorvex_methods[];
