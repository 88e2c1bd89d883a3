// The integer constants of the dorvex module, in the order start-up adds them: the bits of
// the `flags` that dvint_InitConnection answers with.
#include "librpc/gen_ndr/dorvex/dorvex.h"

const kelta::Constant dorvex_constants[] = {
    {"DV_DOMINFO_DOMAIN_UNKNOWN", 0x0, true}, {"DV_DOMINFO_DOMAIN_NATIVE", 0x1, true},
    {"DV_DOMINFO_DOMAIN_AD", 0x2, true},      {"DV_DOMINFO_DOMAIN_PRIMARY", 0x4, true},
    {"DV_DOMINFO_DOMAIN_OFFLINE", 0x8, true},
};
const int dorvex_constant_count = int(std::size(dorvex_constants));
