// NDR methods of public structures (__ndr_pack__, __ndr_unpack__, __ndr_print__) and of
// operation records (per direction, with big-endian and 64-bit NDR on request).
#pragma once

#include "librpc/gen_ndr/conventions/python.h"
#include "rows/row.h"

struct ndr_interface_table;

namespace kelta {

PyMethodDef* struct_ndr_methods();

// The six operation methods, in table order after `opnum`.
extern const PyMethodDef operation_ndr_methods[6];

// Which interface table serves the operations of a module ("netlogon", "dorvex").
void register_interface(const char* module, const ndr_interface_table* table);
const ndr_interface_table* interface_of(const Type* op);

} // namespace kelta
