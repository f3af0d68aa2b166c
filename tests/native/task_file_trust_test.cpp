// When the menu believes the logon task's file in System32\Tasks rather than asking the
// Task Scheduler: only a file no one but the system and the administrators could have
// written.
#include "Tarn.Windows.LogonTask.Rules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using Tarn::Windows::FileSecurity::FolderChain;
using Tarn::Windows::FileSecurity::Link;
using Tarn::Windows::LogonTask::MayTrustTaskFile;

namespace {

constexpr wchar_t TaskFile[] = L"C:\\Windows\\System32\\Tasks\\Vantle\\Vantle ann S-1-5-21-1-2-3-1001";

// Descriptors of the kinds a task's file and the folders above it have.
const std::wstring SchedulersFile = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)";
const std::wstring AdministratorsFile = L"O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)";
const std::wstring SchedulersFolder = L"O:SYD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// System32\Tasks lets users add files and folders of their own, not delete others'.
const std::wstring TasksFolder = L"O:SYD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x100006;;;AU)";
const std::wstring SystemFolder = L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:PAI"
                                  L"(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
                                  L"(A;;0x1301bf;;;SY)(A;;0x1301bf;;;BA)(A;;0x1200a9;;;BU)";
const std::wstring DriveRoot = L"O:SYD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;CI;LC;;;AU)";
// Wine's, for every path: the user owns it with full access.
const std::wstring WineMadeUp =
    L"O:S-1-5-21-0-0-0-1000D:(A;;FA;;;S-1-5-21-0-0-0-1000)(A;;FA;;;SY)(A;;0x1200a9;;;WD)";
const std::wstring UserOwnedButAdministratorsOnly = L"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;SY)(A;;FA;;;BA)";
const std::wstring UsersMayWrite = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x120116;;;BU)";
const std::wstring EveryoneMayAddFiles = L"O:SYD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x100002;;;WD)";
const std::wstring UsersMayDeleteChildren = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x100040;;;BU)";

std::vector<Link> ChainOf(std::initializer_list<std::optional<std::wstring>> descriptors) {
    std::vector<Link> chain;
    auto descriptor = descriptors.begin();
    for (const std::wstring& folder : FolderChain(TaskFile))
        chain.push_back({folder, descriptor != descriptors.end() ? *descriptor++ : std::nullopt});
    return chain;
}

TEST(TaskFileTrust, OnlyAFileAndFoldersNoOneButTheSystemAndTheAdministratorsMayChangeIsBelieved) {
    struct Case {
        const char* name;
        std::vector<Link> chain;
        bool believed;
    };
    const std::optional<std::wstring> unreadable;
    const Case cases[] = {
        {"TheSchedulersFile",
         ChainOf({SchedulersFile, SchedulersFolder, TasksFolder, SystemFolder, SystemFolder, DriveRoot}),
         true},
        {"OwnedByAdministrators",
         ChainOf({AdministratorsFile, SchedulersFolder, TasksFolder, SystemFolder, SystemFolder, DriveRoot}),
         true},
        {"UnderWine", ChainOf({WineMadeUp, WineMadeUp, WineMadeUp, WineMadeUp, WineMadeUp, WineMadeUp}),
         false},
        {"PlantedByAUserWhoseFolderIsTheSchedulers",
         ChainOf({WineMadeUp, SchedulersFolder, TasksFolder, SystemFolder, SystemFolder, DriveRoot}), false},
        {"OwnedByAUserWhoCouldOpenItUp",
         ChainOf({UserOwnedButAdministratorsOnly, SchedulersFolder, TasksFolder, SystemFolder, SystemFolder,
                  DriveRoot}),
         false},
        {"UsersMayWriteTheFile",
         ChainOf({UsersMayWrite, SchedulersFolder, TasksFolder, SystemFolder, SystemFolder, DriveRoot}),
         false},
        {"AFolderAUserMadeFirst",
         ChainOf({SchedulersFile, UserOwnedButAdministratorsOnly, TasksFolder, SystemFolder, SystemFolder,
                  DriveRoot}),
         false},
        {"EveryoneMayAddFilesToTheFolder",
         ChainOf({SchedulersFile, EveryoneMayAddFiles, TasksFolder, SystemFolder, SystemFolder, DriveRoot}),
         false},
        {"UsersMayDeleteTheFileFromItsFolder",
         ChainOf(
             {SchedulersFile, UsersMayDeleteChildren, TasksFolder, SystemFolder, SystemFolder, DriveRoot}),
         false},
        {"UsersMayDeleteTheFolderFromTheTasksFolder",
         ChainOf({SchedulersFile, SchedulersFolder, UsersMayDeleteChildren, SystemFolder, SystemFolder,
                  DriveRoot}),
         false},
        {"TheFilesDescriptorUnreadable",
         ChainOf({unreadable, SchedulersFolder, TasksFolder, SystemFolder, SystemFolder, DriveRoot}), false},
        {"AFoldersDescriptorUnreadable",
         ChainOf({SchedulersFile, SchedulersFolder, unreadable, SystemFolder, SystemFolder, DriveRoot}),
         false},
        {"NothingToJudge", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayTrustTaskFile(c.chain), c.believed) << c.name;
}

} // namespace
