// Loaded into ippeveprinter (LD_PRELOAD) on machines without a DNS-SD daemon: the calls with
// which it announces its printer succeed and announce nothing. Its tests reach it by address.

#include <cstdint>

namespace {
int client, group;  // what the calls hand out; never looked into
}

extern "C" {

__attribute__((visibility("default"))) void* avahi_client_new(const void*, int, void*, void*, int* error) {
  if (error) *error = 0;
  return &client;
}

__attribute__((visibility("default"))) const char* avahi_client_get_host_name_fqdn(void*) { return "localhost"; }

__attribute__((visibility("default"))) int avahi_client_errno(void*) { return 0; }

__attribute__((visibility("default"))) void* avahi_entry_group_new(void*, void*, void*) { return &group; }

__attribute__((visibility("default"))) int avahi_entry_group_add_service_strlst(void*, int, int, int, const char*,
                                                                                const char*, const char*, const char*,
                                                                                std::uint16_t, void*) {
  return 0;
}

__attribute__((visibility("default"))) int avahi_entry_group_add_service_subtype(void*, int, int, int, const char*,
                                                                                 const char*, const char*,
                                                                                 const char*) {
  return 0;
}

__attribute__((visibility("default"))) int avahi_entry_group_commit(void*) { return 0; }

__attribute__((visibility("default"))) int avahi_entry_group_reset(void*) { return 0; }

__attribute__((visibility("default"))) int avahi_entry_group_free(void*) { return 0; }

}  // extern "C"
