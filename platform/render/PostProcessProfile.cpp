/*
 * Keeps each engine's post-processing profiles in a name-keyed map inside that engine's services.
 * The game fills it through add, and find serves both code and the JSON resolver behind component
 * fields. Those fields hold raw pointers, so the address of a registered profile must not change.
 */
#include "platform/render/PostProcessProfile.h"

#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"

namespace ds {

namespace {
// The profiles of one engine, held in its service slots.
struct ProfileRegistry {
    // The transparent comparator lets find search by string_view without building a std::string.
    std::map<std::string, std::unique_ptr<PostProcessProfile>, std::less<>> profiles;
};
std::map<std::string, std::unique_ptr<PostProcessProfile>, std::less<>>& registry(Engine& engine) {
    return engine.services().findOrMake<ProfileRegistry>().profiles;
}
}  // namespace

PostProcessProfile& PostProcessProfile::add(Engine& engine, PostProcessProfile profile) {
    DS_ASSERT(!profile.name().empty(), "give a post-processing profile a name before registering it");
    auto& slot = registry(engine)[profile.name()];
    // Assigning into the existing object keeps its address, so pointers already handed out see the
    // new values.
    if (slot) {
        *slot = std::move(profile);
    } else {
        slot = std::make_unique<PostProcessProfile>(std::move(profile));
    }
    return *slot;
}

PostProcessProfile* PostProcessProfile::find(Engine& engine, std::string_view name) {
    auto& profiles = registry(engine);
    auto it = profiles.find(name);
    return it == profiles.end() ? nullptr : it->second.get();
}

namespace detail {

Result<PostProcessProfile*> resolvePostProcessProfile(const nlohmann::json& j, const SettingsContext& context) {
    // Null is a valid choice meaning no profile; the cast gives the result its pointer type.
    if (j.is_null()) return static_cast<PostProcessProfile*>(nullptr);
    if (!j.is_string()) return Error{"expected a post-processing profile name or null"};
    const std::string& name = j.get_ref<const std::string&>();
    if (context.engine == nullptr) return Error{"no engine to find post-processing profile '" + name + "' in"};
    if (PostProcessProfile* found = PostProcessProfile::find(*context.engine, name)) return found;
    return Error{"no post-processing profile named '" + name + "'"};
}

}  // namespace detail

}  // namespace ds
