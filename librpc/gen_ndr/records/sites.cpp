#include "librpc/gen_ndr/records/sites.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DsRAddress_rows = KELTA_ROWS(netr_DsRAddress, M(buffer).by(OFF(size)), M(size));
KELTA_STRUCT(netr_DsRAddress, 0);

static constexpr auto netr_DsRAddressToSitenamesWCtr_rows =
    KELTA_ROWS(netr_DsRAddressToSitenamesWCtr, M(count), M(sitename).by(OFF(count)));
KELTA_STRUCT(netr_DsRAddressToSitenamesWCtr, 0);

static constexpr auto netr_DsRAddressToSitenamesExWCtr_rows = KELTA_ROWS(
    netr_DsRAddressToSitenamesExWCtr, M(count), M(sitename).by(OFF(count)), M(subnetname).by(OFF(count)));
KELTA_STRUCT(netr_DsRAddressToSitenamesExWCtr, 0);

static constexpr auto DcSitesCtr_rows = KELTA_ROWS(DcSitesCtr, M(num_sites), M(sites).by(OFF(num_sites)));
KELTA_STRUCT(DcSitesCtr, 0);

static constexpr auto NL_DNS_NAME_INFO_rows =
    KELTA_ROWS(NL_DNS_NAME_INFO, M(type, "netr_DnsType"), M(dns_domain_info),
               M(dns_domain_info_type, "netr_DnsDomainInfoType"), M(priority), M(weight), M(port),
               M(dns_register), M(status));
KELTA_STRUCT(NL_DNS_NAME_INFO, 0);

static constexpr auto NL_DNS_NAME_INFO_ARRAY_rows =
    KELTA_ROWS(NL_DNS_NAME_INFO_ARRAY, M(count), M(names).by(OFF(count)));
KELTA_STRUCT(NL_DNS_NAME_INFO_ARRAY, T_PUBLIC);
