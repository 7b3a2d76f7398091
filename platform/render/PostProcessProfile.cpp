#include "platform/render/PostProcessProfile.h"

#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/Assert.h"

namespace ds {

namespace {
std::map<std::string, std::unique_ptr<PostProcessProfile>, std::less<>>& registry() {
    static std::map<std::string, std::unique_ptr<PostProcessProfile>, std::less<>> profiles;
    return profiles;
}
}  // namespace

PostProcessProfile& PostProcessProfile::add(PostProcessProfile profile) {
    DS_ASSERT(!profile.name().empty(), "give a post-processing profile a name before registering it");
    auto& slot = registry()[profile.name()];
    if (slot) {
        *slot = std::move(profile);
    } else {
        slot = std::make_unique<PostProcessProfile>(std::move(profile));
    }
    return *slot;
}

PostProcessProfile* PostProcessProfile::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second.get();
}

namespace detail {

Result<PostProcessProfile*> resolvePostProcessProfile(const nlohmann::json& j) {
    if (j.is_null()) return static_cast<PostProcessProfile*>(nullptr);
    if (!j.is_string()) return Error{"expected a post-processing profile name or null"};
    const std::string& name = j.get_ref<const std::string&>();
    if (PostProcessProfile* found = PostProcessProfile::find(name)) return found;
    return Error{"no post-processing profile named '" + name + "'"};
}

}  // namespace detail

}  // namespace ds
