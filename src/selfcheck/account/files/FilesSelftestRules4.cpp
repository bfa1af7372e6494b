// Round four of the rules: the plan id of a file plan, the quit that comes while stopping, and the
// keychain service name each kind of run hands its engine.
#include "selfcheck/account/files/FilesSelftest.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "model/QuitAnswer.h"
#include "selfcheck/shared/CheckText.h"

#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace {

// The same name is used to plant the variable, to look for it and to read it back, so a check
// can't pass by looking at a different variable.
const QString keychainVariable = u"KIVO_KEYCHAIN_SERVICE"_s;
// The name a test build must never hand on. Several of the inherited values in testBuildNames()
// begin with this text, so a plain prefix comparison would let wrong ones through.
const QString personsKeychain = u"rariz.kivo.vavad.api"_s;

void planID()
{
    const QStringList paths{u"/x/a.docx"_s};
    // The two bodies differ only in the plan id. Without one the field must be left out
    // altogether, not sent as null or as an empty text; contains() is asked for that reason, since
    // value() alone would not show a null field as present.
    const QJsonObject with = Backend::filesPlanBody(paths, u"ja"_s, u"p-1"_s);
    const QJsonObject without = Backend::filesPlanBody(paths, u"ja"_s, std::nullopt);
    FilesSelftest::check(with.value(u"plan_id"_s) == QJsonValue(u"p-1"_s) && !without.contains(u"plan_id"_s),
                         u"plan_id: sent with the plan when there is one"_s);
}

void quitWhileStopping()
{
    // The rule takes no input: the three checks hold in every build and only prove it answers.
    const QuitAnswer::Reply reply = QuitAnswer::whileStopping();
    // When this check passes, the two below pass with it. They stay separate so that a wrong
    // answer is named: a cancelled quit and an immediate one are different failures for the
    // person.
    FilesSelftest::check(reply == QuitAnswer::Reply::Later, u"quit: a quit while stopping is answered later"_s);
    FilesSelftest::check(reply != QuitAnswer::Reply::Cancel, u"quit: a quit while stopping is not cancelled"_s);
    FilesSelftest::check(reply != QuitAnswer::Reply::Now, u"quit: a quit while stopping does not end the app at once"_s);
}

void testBuildNames()
{
    const QString test = AppPaths::testKeychainService.toString();
    // From the top: nothing inherited, the person's name, the test name, a name with a further
    // part, one with nothing after the dot, one with a capital letter, one that goes on without a
    // dot, and an unrelated one. Each stands at the same index as its answer in expected.
    const QList<std::optional<QString>> inherited{std::nullopt,
                                                  personsKeychain,
                                                  test,
                                                  u"rariz.kivo.vavad.api.lab-7.2"_s,
                                                  u"rariz.kivo.vavad.api."_s,
                                                  u"rariz.kivo.vavad.api.Test"_s,
                                                  u"rariz.kivo.vavad.apix"_s,
                                                  u"other"_s};
    // Only index 3, ending in lab-7.2, is passed on as it came. Everything else gives the test
    // name, including the person's own name at index 1, so an inherited value can't bring a test
    // build back to the real one.
    const QStringList expected{test, test, test, u"rariz.kivo.vavad.api.lab-7.2"_s, test, test, test, test};
    QStringList names;
    // An absent answer is written as "none", which expected does not contain. It therefore fails
    // the comparison and shows in the list, and the later answers keep their places.
    for (const std::optional<QString>& value : inherited)
        names.append(AppPaths::keychainService(false, value).value_or(u"none"_s));
    FilesSelftest::check(names == expected,
                         u"keychain: a test build gets the test name, or an inherited test name the server takes; never the real one ("_s
                             + CheckText::list(names) + u")"_s);
}

void personsApp()
{
    // Starts empty and not from the process, so the outcome doesn't depend on how the selftest was
    // launched. The variable is planted first, to prove that it is taken out and not merely never
    // added; PATH is there to show that nothing else goes with it.
    QProcessEnvironment env;
    env.insert(keychainVariable, AppPaths::testKeychainService.toString());
    env.insert(u"PATH"_s, u"/usr/bin"_s);
    // The environment is changed in place and the result is the name handed over, so both are
    // checked: no name returned, and no variable left behind.
    const std::optional<QString> handed = Backend::applyKeychainService(env, true);
    FilesSelftest::check(!handed && !env.isEmpty() && !env.contains(keychainVariable)
                             && env.value(u"PATH"_s) == u"/usr/bin"_s,
                         u"keychain: the person's app's server gets no KIVO_KEYCHAIN_SERVICE"_s);
}

void thisBuild()
{
    const bool persons = AppPaths::isPersonsApp();
    // A copy of the real environment, so changing it does not touch this process. An inherited
    // variable takes part here, unlike in personsApp().
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::optional<QString> handed = Backend::applyKeychainService(env, persons);
    // value() gives an empty string for a missing variable, so contains() is asked first to keep
    // "not passed" apart from a variable that is set but empty.
    const QString passed = env.contains(keychainVariable) ? env.value(keychainVariable) : u"(not passed)"_s;
    NativeLog::write(u"keychain: this build ("_s + AppPaths::defaultSupportFolderName()
                     + u") starts its server with KIVO_KEYCHAIN_SERVICE="_s + passed);
    // The run itself must not count as the person's app, or the rest would test the wrong case.
    // handed is tested before it is dereferenced, and the variable must hold exactly the name
    // returned, so the two ways of reporting it can't drift apart.
    FilesSelftest::check(!persons && handed && *handed != personsKeychain && env.contains(keychainVariable)
                             && env.value(keychainVariable) == *handed,
                         u"keychain: this test build's server is given "_s + handed.value_or(u"nothing"_s)
                             + u", not the person's name"_s);
}

} // namespace

// The first four groups use fixed input; thisBuild() comes last and depends on the environment of
// the run.
void FilesSelftest::round4RulesTable()
{
    planID();
    quitWhileStopping();
    testBuildNames();
    personsApp();
    thisBuild();
}
