// The module's one exported symbol: the CLAP entry, with a factory of one plug-in.
#include "Instance.h"
#include "Product.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace
{
    using orvo::velunor::clap::Instance;
    using orvo::velunor::clap::Product;

    // The lambdas fill the factory's function pointers by position: count, descriptor, create.
    const clap_plugin_factory_t factory {
        [] (const clap_plugin_factory_t*) -> std::uint32_t { return 1; },
        [] (const clap_plugin_factory_t*, std::uint32_t index) -> const clap_plugin_descriptor_t* {
            return index == 0 ? &Product::descriptor() : nullptr;
        },
        [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t* {
            if (host == nullptr || id == nullptr || ! clap_version_is_compatible (host->clap_version)
                || std::strcmp (id, Product::pluginId) != 0)
                return nullptr;

            try
            {
                // Nothing here keeps the Instance; only its plug-in pointer leaves, and under CLAP
                // the host ends its life through destroy.
                return (new Instance (*host))->plugin();
            }
            catch (...)
            {
                // An exception must not cross the C interface, so a failed construction reaches
                // the host as null.
                return nullptr;
            }
        }
    };
}

// C linkage keeps the name unmangled, since hosts look the symbol up as `clap_entry`. The three
// functions are init, deinit and get_factory.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) { return true; },
    [] {},
    [] (const char* id) -> const void* {
        return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    }
};
