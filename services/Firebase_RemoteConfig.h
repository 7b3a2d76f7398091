#pragma once

#include "platform/core/Component.h"
#include "platform/sdk/RemoteConfig.h"

namespace game {

/// Checks that the remote-configuration SDK can run, fetches the remote values at start and
/// activates them, reporting every outcome in the log. The game reads none of the values.
class Firebase_RemoteConfig : public ds::Component {
    DS_COMPONENT(Firebase_RemoteConfig)
public:
    ds::DependencyStatus dependencyStatus = ds::DependencyStatus::UnavailableOther;

    /// Starts another fetch.
    void FetchFireBase();
    /// Writes "Current Data:" to the log and nothing else (the game defines no remote values).
    void DisplayData();

    static void describe(ds::TypeBuilder<Firebase_RemoteConfig>& t);

protected:
    void onStart() override;

private:
    void InitializeFirebase();
    void FetchDataAsync();
    void FetchComplete(const ds::Task<ds::TaskDone>& task);
};

}  // namespace game
