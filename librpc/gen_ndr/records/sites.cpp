#include "librpc/gen_ndr/records/sites.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_DsRAddress_rows =
    KELTA_ROWS(netr_DsRAddress, M(buffer, "uint8").by(OFF(size)), M(size, "uint32"));
KELTA_STRUCT(netr_DsRAddress, "netlogon.netr_DsRAddress", 0);

static constexpr auto netr_DsRAddressToSitenamesWCtr_rows =
    KELTA_ROWS(netr_DsRAddressToSitenamesWCtr, M(count, "uint32"), M(sitename).by(OFF(count)));
KELTA_STRUCT(netr_DsRAddressToSitenamesWCtr, "netlogon.netr_DsRAddressToSitenamesWCtr", 0);

static constexpr auto netr_DsRAddressToSitenamesExWCtr_rows =
    KELTA_ROWS(netr_DsRAddressToSitenamesExWCtr, M(count, "uint32"), M(sitename).by(OFF(count)),
               M(subnetname).by(OFF(count)));
KELTA_STRUCT(netr_DsRAddressToSitenamesExWCtr, "netlogon.netr_DsRAddressToSitenamesExWCtr", 0);

static constexpr auto DcSitesCtr_rows =
    KELTA_ROWS(DcSitesCtr, M(num_sites, "uint32"), M(sites).by(OFF(num_sites)));
KELTA_STRUCT(DcSitesCtr, "netlogon.DcSitesCtr", 0);

static constexpr auto NL_DNS_NAME_INFO_rows =
    KELTA_ROWS(NL_DNS_NAME_INFO, M(type, "netr_DnsType"), M(dns_domain_info),
               M(dns_domain_info_type, "netr_DnsDomainInfoType"), M(priority, "uint32"), M(weight, "uint32"),
               M(port, "uint32"), M(dns_register, "uint32"), M(status, "uint32"));
KELTA_STRUCT(NL_DNS_NAME_INFO, "netlogon.NL_DNS_NAME_INFO", 0);

static constexpr auto NL_DNS_NAME_INFO_ARRAY_rows =
    KELTA_ROWS(NL_DNS_NAME_INFO_ARRAY, M(count, "uint32"), M(names).by(OFF(count)));
KELTA_STRUCT(NL_DNS_NAME_INFO_ARRAY, "netlogon.NL_DNS_NAME_INFO_ARRAY", T_PUBLIC);
