// The layout rules of the engine client: keychain service, which engines a run may use, and the
// own state folder of a development engine.
#include "engine/Backend.h"

#include "core/AppPaths.h"
#include "platform/OwnFolder.h"


using namespace Qt::StringLiterals;

namespace {
const QString keychainVariable = u"KIVO_KEYCHAIN_SERVICE"_s;
const QString stateVariable = u"KIVO_VAVAD_STATE_DIR"_s;
} // namespace

std::optional<QString> Backend::applyKeychainService(QProcessEnvironment& env, bool personsApp)
{
    if (personsApp) {
        env.remove(keychainVariable);
        return std::nullopt;
    }
    const std::optional<QString> inherited =
        env.contains(keychainVariable) ? std::optional<QString>(env.value(keychainVariable)) : std::nullopt;
    const std::optional<QString> name = AppPaths::keychainService(false, inherited);
    if (name)
        env.insert(keychainVariable, *name);
    return name;
}

bool Backend::uses(const std::optional<QString>& tokenStore, const std::optional<QString>& engine, bool testBuild,
                   bool mock)
{
    if (!testBuild || engine != u"cloud"_s)
        return true;
    // A cloud engine keeping its token elsewhere may hold the person's own sign-in.
    if (!tokenStore)
        return mock;
    return *tokenStore == "file"_L1 || *tokenStore == "test"_L1;
}

std::optional<QString> Backend::ownStateEnv(QProcessEnvironment& env, bool refusedSome, bool development,
                                            const QString& folder)
{
    if (!refusedSome || !development)
        return std::nullopt;
    OwnFolder::ensure(folder);
    env.insert(stateVariable, folder);
    return folder;
}
