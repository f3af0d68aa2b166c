#include "Tarn.Windows.FileSecurity.Rules.h"
#include "Tarn.Windows.LogonTask.Rules.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace LogonTask = Tarn::Windows::LogonTask;
using Tarn::Windows::FileSecurity::ChainIsSafe;
using Tarn::Windows::FileSecurity::Concern;
using Tarn::Windows::FileSecurity::FolderChain;
using Tarn::Windows::FileSecurity::FolderOf;
using Tarn::Windows::FileSecurity::Link;
using Tarn::Windows::FileSecurity::OnlyAdministratorsCanChange;
using Tarn::Windows::FileSecurity::Verdict;

namespace {

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

const LogonTask::TaskSpec Spec{.program = L"C:\\Program Files\\Vantle & Co\\Vantle.exe",
                               .userId = L"S-1-5-21-1-2-3-1001",
                               .description = L"Starts Vantle when you log on."};

TEST(LogonTaskXml, StartsAtThisUsersLogonOnly) {
    const std::wstring xml = LogonTask::TaskXml(Spec);
    EXPECT_TRUE(Contains(
        xml, L"<LogonTrigger>\n      <Enabled>true</Enabled>\n      <UserId>S-1-5-21-1-2-3-1001</UserId>"));
}

TEST(LogonTaskXml, RunsWithTheUsersInteractiveTokenAtTheHighestLevel) {
    const std::wstring xml = LogonTask::TaskXml(Spec);
    EXPECT_TRUE(Contains(xml, L"<Principal id=\"Author\">\n      <UserId>S-1-5-21-1-2-3-1001</UserId>\n"
                              L"      <LogonType>InteractiveToken</LogonType>\n"
                              L"      <RunLevel>HighestAvailable</RunLevel>"));
    EXPECT_TRUE(Contains(xml, L"<Actions Context=\"Author\">"));
}

TEST(LogonTaskXml, SettingsKeepItRunning) {
    const std::wstring xml = LogonTask::TaskXml(Spec);
    for (const wchar_t* setting :
         {L"<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>",
          L"<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
          L"<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
          L"<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>", L"<Priority>4</Priority>"})
        EXPECT_TRUE(Contains(xml, setting)) << std::wstring(setting).size();
}

TEST(LogonTaskXml, OneActionWithThePathQuotedAndEscaped) {
    const std::wstring xml = LogonTask::TaskXml(Spec);
    EXPECT_TRUE(
        Contains(xml, L"<Command>&quot;C:\\Program Files\\Vantle &amp; Co\\Vantle.exe&quot;</Command>"));
    EXPECT_EQ(xml.find(L"<Exec>"), xml.rfind(L"<Exec>")) << "one action";
    EXPECT_EQ(LogonTask::TaskProgram(xml), Spec.program) << "read back as written";
}

TEST(LogonTaskXml, UserNamesAreEscaped) {
    LogonTask::TaskSpec spec = Spec;
    spec.userId = L"DOMAIN\\<odd>";
    EXPECT_TRUE(Contains(LogonTask::TaskXml(spec), L"<UserId>DOMAIN\\&lt;odd&gt;</UserId>"));
}

TEST(TaskProgram, ReadsWhatATaskStarts) {
    EXPECT_EQ(LogonTask::TaskProgram(L"<Task><Actions><Exec><Command>C:\\Tools\\Vantle.exe</Command>"
                                     L"<Arguments>x</Arguments></Exec></Actions></Task>"),
              L"C:\\Tools\\Vantle.exe");
    EXPECT_EQ(LogonTask::TaskProgram(L"<Exec>\r\n  <Command> \"C:\\A B\\Vantle.exe\" </Command></Exec>"),
              L"C:\\A B\\Vantle.exe");
}

TEST(TaskProgram, NothingWhenTheTaskHoldsNoCommand) {
    // What Wine stores for a registered task.
    EXPECT_EQ(LogonTask::TaskProgram(L"<Task><Settings/><Actions Context=\"Author\"/></Task>"), std::nullopt);
    EXPECT_EQ(LogonTask::TaskProgram(L"<Exec><Command></Command></Exec>"), std::nullopt);
    EXPECT_EQ(LogonTask::TaskProgram(L"<Exec><Command>C:\\unfinished"), std::nullopt);
    EXPECT_EQ(LogonTask::TaskProgram(L""), std::nullopt);
}

TEST(TaskOwnership, ConcernsThisFileForThisUser) {
    using LogonTask::Ownership;
    const std::wstring ours = LogonTask::TaskXml(Spec);
    const std::wstring me = Spec.userId, someoneElse = L"S-1-5-21-1-2-3-1002";
    EXPECT_EQ(LogonTask::TaskOwnership(ours, Spec.program, me), Ownership::ThisProgram);
    EXPECT_EQ(LogonTask::TaskOwnership(ours, Spec.program, someoneElse), Ownership::OtherUser);
    EXPECT_EQ(LogonTask::TaskOwnership(ours, L"C:\\Tools\\Vantle.exe", me), Ownership::OtherProgram);
    EXPECT_EQ(LogonTask::TaskOwnership(ours, Spec.program), Ownership::ThisProgram)
        << "any user's, for all users";
    const std::wstring named =
        LogonTask::TaskXml({.program = Spec.program, .userId = L"PC\\me", .description = L""});
    EXPECT_EQ(LogonTask::TaskOwnership(named, Spec.program, someoneElse), Ownership::ThisProgram)
        << "a principal by name: the task's name says whose it is";
    EXPECT_EQ(LogonTask::TaskUser(ours), me);
    EXPECT_FALSE(LogonTask::TaskUser(L"<Task><Principals><Principal id=\"Author\"/></Principals></Task>"));
}

// Vantle's own task for its program and user, with text put in before its body.
std::wstring OursWith(std::wstring_view planted, std::wstring_view before = L"<RegistrationInfo>") {
    std::wstring xml = LogonTask::TaskXml({.program = L"C:\\Program Files\\Vantle\\Vantle.exe",
                                           .userId = L"S-1-5-21-1-2-3-1001",
                                           .description = L"Starts Vantle when you log on."});
    return xml.insert(xml.find(before), planted);
}

// Another program's task, read the same way.
std::wstring OthersWith(std::wstring_view planted) {
    std::wstring xml = LogonTask::TaskXml(
        {.program = L"C:\\Other\\Other.exe", .userId = L"S-1-5-21-1-2-3-1001", .description = L""});
    return xml.insert(xml.find(L"<RegistrationInfo>"), planted);
}

struct ReadCase {
    const char* name;
    std::wstring xml;
    std::optional<std::wstring> program; // what TaskProgram reads; nothing when it cannot be read
    std::optional<std::wstring> user;    // what TaskUser reads
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

const std::wstring Vantle = L"C:\\Program Files\\Vantle\\Vantle.exe";
const std::wstring Me = L"S-1-5-21-1-2-3-1001";

class TaskFile : public testing::TestWithParam<ReadCase> {};

// What the reader finds in a task's file: markup that is no element of the task's reads as
// nothing, and a file that is not whole XML is read as nothing at all.
TEST_P(TaskFile, ReadsTheTasksOwnElementsOnly) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(LogonTask::TaskProgram(c.xml), c.program);
    EXPECT_EQ(LogonTask::TaskUser(c.xml), c.user);
    // Each well-formed row's task names a program, so only the others read as unreadable.
    EXPECT_EQ(LogonTask::TaskXmlReads(c.xml), c.program.has_value());
    if (!c.program) { // what cannot be read is never this program's
        EXPECT_NE(LogonTask::TaskOwnership(c.xml, Vantle, Me), LogonTask::Ownership::ThisProgram);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, TaskFile,
    testing::Values(
        ReadCase{"AsWritten", OursWith(L""), Vantle, Me},
        ReadCase{"ACommentedCommand", OursWith(L"<!-- <Exec><Command>C:\\Planted.exe</Command></Exec> -->"),
                 Vantle, Me},
        ReadCase{"ACommentedPrincipal",
                 OursWith(L"<!-- <Principal><UserId>S-1-5-18</UserId></Principal> -->"), Vantle, Me},
        ReadCase{
            "AnotherProgramsTaskWithACommentNamingVantle",
            OthersWith(L"<!-- <Exec><Command>C:\\Program Files\\Vantle\\Vantle.exe</Command></Exec> -->"),
            L"C:\\Other\\Other.exe", Me},
        ReadCase{"AnElementNamedLikeExec",
                 OursWith(L"<ExecPlanted><Command>C:\\Planted.exe</Command></ExecPlanted>"), Vantle, Me},
        ReadCase{"AnElementNamedLikePrincipals",
                 OursWith(L"<Principals2><UserId>S-1-5-18</UserId></Principals2>"), Vantle, Me},
        // A task has one principal: a second one, wherever it stands, leaves the task unread.
        ReadCase{"APrincipalInAnElementNamedLikePrincipals",
                 OursWith(L"<Principals2><Principal><UserId>S-1-5-18</UserId></Principal></Principals2>"),
                 std::nullopt, std::nullopt},
        ReadCase{"AnElementNamedLikePrincipal",
                 OursWith(L"<PrincipalX><UserId>S-1-5-18</UserId></PrincipalX>"), Vantle, Me},
        ReadCase{"AnElementNamedLikeCommand", OursWith(L"<CommandX>C:\\Planted.exe</CommandX>", L"<Command>"),
                 Vantle, Me},
        ReadCase{"ACommandInAProcessingInstruction",
                 OursWith(L"<?planted <Exec><Command>C:\\Planted.exe</Command></Exec>?>"), Vantle, Me},
        ReadCase{"ACommandInACharacterSection",
                 OursWith(L"<Data><![CDATA[<Exec><Command>C:\\Planted.exe</Command></Exec>]]></Data>"),
                 Vantle, Me},
        ReadCase{"ACommentInsideTheCommand",
                 L"<Task><Actions><Exec><Command>C:\\Vantle<!-- x -->.exe</Command></Exec></Actions></Task>",
                 L"C:\\Vantle.exe", std::nullopt},
        ReadCase{
            "ACharacterSectionInsideTheCommand",
            L"<Task><Actions><Exec><Command><![CDATA[\"C:\\A & B\\Vantle.exe\"]]></Command></Exec></Actions>"
            L"</Task>",
            L"C:\\A & B\\Vantle.exe", std::nullopt},
        ReadCase{
            "AttributesAndBlanksInTheTags",
            L"<?xml version=\"1.0\"?>\n<Task a='1>'><Actions Context=\"Author\"><Exec id=\"x\" ><Command\n>"
            L"C:\\Vantle.exe</Command ></Exec></Actions><Principals><Principal id=\"Author\"><UserId>"
            L"S-1-5-18</UserId></Principal></Principals></Task>\n<!-- after -->\n",
            L"C:\\Vantle.exe", L"S-1-5-18"},
        ReadCase{"CharacterReferences",
                 L"<Task><Actions><Exec><Command>&quot;C:\\A &#38; B\\&#x56;antle.exe&quot;</Command></Exec>"
                 L"</Actions></Task>",
                 L"C:\\A & B\\Vantle.exe", std::nullopt},
        ReadCase{
            "TheFirstActionIsRead",
            L"<Task><Actions><Exec><Command>C:\\One.exe</Command></Exec><Exec><Command>C:\\Two.exe</Command>"
            L"</Exec></Actions></Task>",
            L"C:\\One.exe", std::nullopt},
        // Not whole XML: read as nothing, for the program and the user alike.
        ReadCase{"AnUnterminatedComment", OursWith(L"<!-- <Exec><Command>C:\\Planted.exe</Command></Exec>"),
                 std::nullopt, std::nullopt},
        ReadCase{"AnUnclosedElement", OursWith(L"<Planted>"), std::nullopt, std::nullopt},
        ReadCase{"AnEndTagOfAnotherElement", OursWith(L"<Planted></Other>"), std::nullopt, std::nullopt},
        ReadCase{"TwoCommandsInTheAction", OursWith(L"<Command>C:\\Planted.exe</Command>", L"</Exec>"),
                 std::nullopt, std::nullopt},
        ReadCase{"TwoPrincipals",
                 OursWith(L"<Principal><UserId>S-1-5-18</UserId></Principal>", L"</Principals>"),
                 std::nullopt, std::nullopt},
        ReadCase{"TwoUsersOfThePrincipal", OursWith(L"<UserId>S-1-5-18</UserId>", L"<LogonType>"),
                 std::nullopt, std::nullopt},
        ReadCase{"MarkupInsideTheCommand", OursWith(L"<b>C:\\Planted.exe</b>", L"&quot;C:\\Program"),
                 std::nullopt, std::nullopt},
        ReadCase{"AnUnknownEntity", OursWith(L"&planted;"), std::nullopt, std::nullopt},
        ReadCase{"AnUnterminatedCharacterSection", OursWith(L"<Data><![CDATA[</Data>"), std::nullopt,
                 std::nullopt},
        ReadCase{"ADocumentTypeDeclaration",
                 L"<!DOCTYPE Task [<!ENTITY p \"C:\\Planted.exe\">]>" + OursWith(L""), std::nullopt,
                 std::nullopt},
        ReadCase{"ASecondRootElement",
                 OursWith(L"") +
                     L"<Task><Actions><Exec><Command>C:\\Planted.exe</Command></Exec></Actions></Task>",
                 std::nullopt, std::nullopt},
        ReadCase{"TextOutsideTheTask", L"garbage" + OursWith(L""), std::nullopt, std::nullopt},
        ReadCase{"AnUnquotedAttribute", OursWith(L"<Data a=1/>"), std::nullopt, std::nullopt},
        ReadCase{"DoubleHyphensInAComment", OursWith(L"<!-- a -- b -->"), std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaskNameFor, NamesTheUserAndStaysUniqueByTheSid) {
    EXPECT_EQ(LogonTask::TaskNameFor(L"S-1-5-21-1-2-3-1001", L"ann"),
              L"Start at logon for ann (S-1-5-21-1-2-3-1001)");
    EXPECT_EQ(LogonTask::TaskNameFor(L"S-1-5-21-1-2-3-1001", L""), L"Start at logon for S-1-5-21-1-2-3-1001");
    EXPECT_EQ(LogonTask::TaskNameFor(L"S-1-5-21-1-2-3-1001", L"a\\b/c:d"),
              L"Start at logon for a_b_c_d (S-1-5-21-1-2-3-1001)");
}

TEST(TaskNameFor, AUsersTaskIsKnownByItsSidWhateverTheAccountWasCalled) {
    constexpr std::wstring_view sid = L"S-1-5-21-1-2-3-1001";
    for (const std::wstring_view name : {L"Start at logon for ann (S-1-5-21-1-2-3-1001)",
                                         L"Start at logon for anne, renamed (S-1-5-21-1-2-3-1001)",
                                         L"Start at logon for S-1-5-21-1-2-3-1001"})
        EXPECT_TRUE(LogonTask::IsTaskNameOf(name, sid)) << std::string(name.begin(), name.end());
    for (const std::wstring_view name :
         {L"Start at logon for bob (S-1-5-21-1-2-3-10011)", L"Start at logon for bob (S-1-5-21-1-2-3-100)",
          L"Start at logon for S-1-5-21-1-2-3-10011", L"Start at logon for bob (X-1-5-21-1-2-3-1001)x",
          L"Vantle", L"Start at logon for (S-1-5-21-1-2-3-1001)x", L"Something else (S-1-5-21-1-2-3-1001)"})
        EXPECT_FALSE(LogonTask::IsTaskNameOf(name, sid)) << std::string(name.begin(), name.end());
    EXPECT_FALSE(LogonTask::IsTaskNameOf(L"Start at logon for ", L""));
}

TEST(TaskOwnership, TellsWhoseTheTaskIs) {
    using LogonTask::Ownership;
    const std::wstring ours = LogonTask::TaskXml(Spec);
    EXPECT_EQ(LogonTask::TaskOwnership(std::nullopt, Spec.program), Ownership::NoTask);
    EXPECT_EQ(LogonTask::TaskOwnership(ours, Spec.program), Ownership::ThisProgram);
    EXPECT_EQ(LogonTask::TaskOwnership(ours, L"C:\\PROGRAM FILES\\VANTLE & CO\\VANTLE.EXE"),
              Ownership::ThisProgram);
    EXPECT_EQ(LogonTask::TaskOwnership(ours, L"C:\\Tools\\Vantle.exe"), Ownership::OtherProgram);
    EXPECT_EQ(LogonTask::TaskOwnership(L"<Task><Actions><Exec/></Actions></Task>", Spec.program),
              Ownership::OtherProgram);
}

constexpr const wchar_t* TrustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

struct PlaceCase {
    const char* name;
    std::wstring sddl;
    Verdict verdict;
};

Verdict Safe() {
    return {.concern = Concern::None, .path = {}, .who = {}, .child = {}};
}
Verdict Unsafe(Concern concern, std::wstring who = {}, std::wstring path = {}, std::wstring child = {}) {
    return {.concern = concern, .path = std::move(path), .who = std::move(who), .child = std::move(child)};
}
Verdict Unreadable() {
    return Unsafe(Concern::Unreadable);
}
Verdict NoAccessList() {
    return Unsafe(Concern::NoAccessList);
}
Verdict Owned(std::wstring sid) {
    return Unsafe(Concern::OwnedBy, std::move(sid));
}
Verdict Changeable(std::wstring sid) {
    return Unsafe(Concern::ChangeableBy, std::move(sid));
}

} // namespace

namespace Tarn::Windows::FileSecurity {

void PrintTo(const Verdict& v, std::ostream* out) {
    *out << (v.Safe() ? "safe" : "unsafe") << ", concern " << static_cast<int>(v.concern) << ", who "
         << std::string(v.who.begin(), v.who.end()) << ", path " << std::string(v.path.begin(), v.path.end())
         << ", child " << std::string(v.child.begin(), v.child.end());
}

} // namespace Tarn::Windows::FileSecurity

namespace {

class SafePlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(SafePlace, Decides) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(OnlyAdministratorsCanChange(c.sddl), c.verdict);
}

const std::wstring TI = TrustedInstaller;

INSTANTIATE_TEST_SUITE_P(
    Descriptors, SafePlace,
    testing::Values(
        PlaceCase{"ProgramFiles",
                  L"O:" + TI + L"G:" + TI + L"D:PAI(A;;FA;;;" + TI + L")(A;CIIO;GA;;;" + TI +
                      L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
                      L"(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)(A;OICIIO;"
                      L"GXGR;;;AC)",
                  Safe()},
        PlaceCase{
            "FolderInstalledUnderProgramFiles",
            L"O:SYG:SYD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)(A;OICIIOID;GA;;;CO)",
            Safe()},
        PlaceCase{"UsersDownloads",
                  L"O:S-1-5-21-1-2-3-1001G:S-1-5-21-1-2-3-513D:(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)"
                  L"(A;OICIID;FA;;;S-1-5-21-1-2-3-1001)",
                  Owned(L"S-1-5-21-1-2-3-1001")},
        PlaceCase{"DownloadsOwnedByAdministratorsStillGrantsTheUser",
                  L"O:BAD:(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;S-1-5-21-1-2-3-1001)",
                  Changeable(L"S-1-5-21-1-2-3-1001")},
        PlaceCase{"FolderUnderTheDriveRootThatAuthenticatedUsersMayModify",
                  L"O:BAG:S-1-5-21-1-2-3-513D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)"
                  L"(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)",
                  Changeable(L"S-1-5-11")},
        PlaceCase{"FileWithADenyThatLeavesDelete", L"O:BAD:(D;;FW;;;BU)(A;;FA;;;BU)(A;;FA;;;BA)",
                  Changeable(L"S-1-5-32-545")},
        PlaceCase{"FileWithADenyOfEveryChangeRight", L"O:BAD:(D;;0xd0046;;;BU)(A;;FA;;;BU)(A;;FA;;;BA)",
                  Safe()},
        PlaceCase{"DenyToEveryoneCoversEachUser", L"O:BAD:(D;;0xd0046;;;WD)(A;;FA;;;AU)(A;;FA;;;BA)", Safe()},
        PlaceCase{"DenyAfterTheGrantComesTooLate", L"O:BAD:(A;;FA;;;BU)(D;;0xd0046;;;BU)",
                  Changeable(L"S-1-5-32-545")},
        PlaceCase{"GenericWriteForUsers", L"O:BAD:(A;;FA;;;BA)(A;;GW;;;BU)", Changeable(L"S-1-5-32-545")},
        PlaceCase{"ReadAndExecuteForEveryone", L"O:BAD:(A;;FA;;;BA)(A;;GRGX;;;WD)(A;;FX;;;BU)", Safe()},
        PlaceCase{"AppendOnlyForUsers", L"O:BAD:(A;;FA;;;BA)(A;;0x4;;;BU)", Changeable(L"S-1-5-32-545")},
        PlaceCase{"DeleteChildForUsers", L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;BU)", Changeable(L"S-1-5-32-545")},
        PlaceCase{"ChangePermissionsForUsers", L"O:BAD:(A;;FA;;;BA)(A;;WD;;;BU)",
                  Changeable(L"S-1-5-32-545")},
        PlaceCase{"TakeOwnershipForEveryone", L"O:BAD:(A;;FA;;;BA)(A;;WO;;;WD)", Changeable(L"S-1-1-0")},
        PlaceCase{"InheritOnlyGrantIsForChildren", L"O:BAD:(A;OICIIO;FA;;;BU)(A;;FA;;;BA)", Safe()},
        PlaceCase{"CreatorOwnerGrantsNothingHere", L"O:BAD:(A;;FA;;;CO)(A;;FA;;;SY)", Safe()},
        PlaceCase{"OwnerRightsOfATrustedOwner", L"O:BAD:(A;;FA;;;OW)", Safe()},
        PlaceCase{"OwnedByTrustedInstaller", L"O:" + TI + L"D:(A;;FA;;;" + TI + L")(A;;FX;;;BU)", Safe()},
        PlaceCase{"WineMadeUp",
                  L"O:S-1-5-21-0-0-0-1000D:(A;;FA;;;S-1-5-21-0-0-0-1000)(A;;FA;;;SY)(A;;0x1200a9;;;WD)",
                  Owned(L"S-1-5-21-0-0-0-1000")},
        PlaceCase{"NullAccessList", L"O:BAD:NO_ACCESS_CONTROL", NoAccessList()},
        PlaceCase{"NoAccessListRead", L"O:BA", NoAccessList()},
        PlaceCase{"EmptyAccessListGrantsNobody", L"O:BAD:P", Safe()},
        PlaceCase{"NoOwner", L"D:(A;;FA;;;BA)", Unreadable()},
        PlaceCase{"UnknownRight", L"O:BAD:(A;;ZZ;;;BU)", Unreadable()},
        PlaceCase{"UnfinishedEntry", L"O:BAD:(A;;FA;;;BU", Unreadable()},
        PlaceCase{"ShortEntry", L"O:BAD:(A;;FA)", Unreadable()},
        PlaceCase{"ConditionalGrantCounts", L"O:BAD:(A;;FA;;;BA)(XA;;FW;;;BU;(@User.Project == \"x\"))",
                  Changeable(L"S-1-5-32-545")},
        PlaceCase{"ConditionalObjectGrantCounts", L"O:BAD:(A;;FA;;;BA)(ZA;;WD;;;WD;(Member_of {SID(BA)}))",
                  Changeable(L"S-1-1-0")},
        PlaceCase{"ConditionalDenialIsNoDenial",
                  L"O:BAD:(XD;;0xd0046;;;BU;(@User.Project == \"x\"))(A;;FA;;;BU)(A;;FA;;;BA)",
                  Changeable(L"S-1-5-32-545")},
        PlaceCase{"ConditionalReadOnlyIsSafe", L"O:BAD:(A;;FA;;;BA)(XA;;FX;;;BU;(@User.Project == \"x\"))",
                  Safe()},
        // A condition's strings end at their closing quote: what they hold starts no part and
        // ends no entry.
        PlaceCase{"AStringInAConditionNamesNoOwner",
                  L"O:AUD:P(XD;CINPIO;GA;;;AU;(@Resource.Tag Contains {\"))O:BAD:\", \"\"}))",
                  Owned(L"S-1-5-11")},
        PlaceCase{"AStringInAConditionEndsNoEntry",
                  L"O:S-1-5-21-1-2-3-1001D:(XA;;0x1;;;WD;(@User.x == \"))O:BAD:\"))(A;;FA;;;SY)",
                  Owned(L"S-1-5-21-1-2-3-1001")},
        PlaceCase{"ADenialInsideAStringDeniesNothing",
                  L"O:BAD:(XA;;0x1;;;WD;(@User.x == \")(D;;FA;;;WD)\"))(A;;FA;;;WD)", Changeable(L"S-1-1-0")},
        PlaceCase{"ACompoundConditionReads",
                  L"O:S-1-5-18D:PAI(XD;;GW;;;S-1-5-19;((@User.Title == \"\") || (@Device.Site != \"\")))",
                  Safe()},
        PlaceCase{"AResourceAttributeInTheSystemListReadsAsItsOwn",
                  L"O:BAD:(A;;FA;;;BA)S:(RA;;;;;WD;(\"x\",TS,0x0,\"))O:AUD:(A;;FA;;;WD)\"))", Safe()},
        // Flags are two-letter tokens: CIOI is container and object inherit, for this object too.
        PlaceCase{"ContainerAndObjectInheritIsNoInheritOnly", L"O:BAD:(A;CIOI;FA;;;BU)(A;;FA;;;BA)",
                  Changeable(L"S-1-5-32-545")},
        PlaceCase{"InheritOnlyAfterOtherFlags", L"O:BAD:(A;CIOIIO;FA;;;BU)(A;;FA;;;BA)", Safe()},
        PlaceCase{"ADenialOfOneKindOfObjectDeniesNothingHere",
                  L"O:BAD:(OD;;0xd0046;bf967aba-0de6-11d0-a285-00aa003049e2;;BU)(A;;FA;;;BU)(A;;FA;;;BA)",
                  Changeable(L"S-1-5-32-545")},
        PlaceCase{"UnfinishedString", L"O:BAD:(A;;FA;;;BA)(XA;;FX;;;BU;(@User.x == \"a))", Unreadable()},
        PlaceCase{"UnpairedConditionBracket", L"O:BAD:(A;;FA;;;BA)(XA;;FX;;;BU;(@User.x Contains {\"a\")))",
                  Unreadable()},
        PlaceCase{"ConditionOnAPlainGrant", L"O:BAD:(A;;FA;;;BA)(A;;FX;;;BU;(@User.x == 1))", Unreadable()},
        PlaceCase{"UnknownEntryFlag", L"O:BAD:(A;;FA;;;BA)(A;XX;FX;;;BU)", Unreadable()},
        PlaceCase{"HalfAFlag", L"O:BAD:(A;;FA;;;BA)(A;CIO;FX;;;BU)", Unreadable()},
        PlaceCase{"UnknownListFlag", L"O:BAD:Q(A;;FA;;;BA)", Unreadable()},
        PlaceCase{"AnEntryTypeNoAccessListHolds", L"O:BAD:(A;;FA;;;BA)(AU;SA;FA;;;BU)", Unreadable()},
        PlaceCase{"TwoOwners", L"O:BAO:AUD:(A;;FA;;;BA)", Unreadable()},
        PlaceCase{"TwoAccessLists", L"O:BAD:(A;;FA;;;BA)D:(A;;FA;;;WD)", Unreadable()},
        PlaceCase{"TextAfterTheEntries", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;WD", Unreadable()},
        PlaceCase{"TextBetweenTheEntries", L"O:BAD:(A;;FA;;;BA)x(A;;FA;;;WD)", Unreadable()},
        PlaceCase{"EntryWithNoSid", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;)", Unreadable()},
        PlaceCase{"OwnerWithABracket", L"O:B(AD:(A;;FA;;;BA)", Unreadable()},
        PlaceCase{"NoPartAtTheStart", L"xO:BAD:(A;;FA;;;BA)", Unreadable()},
        PlaceCase{"Nothing", L"", Unreadable()}),
    [](const auto& info) { return std::string(info.param.name); });

// SDDL's two-letter names stand for the SIDs the system gives them: a grant to the name
// is a grant to that SID, and written either way the trusted and the placeholders grant
// no one else anything.
TEST(SafePlace, EachSddlNameIsItsSid) {
    struct Alias {
        const wchar_t* name;
        const wchar_t* sid;
    };
    constexpr Alias Others[] = {{L"BU", L"S-1-5-32-545"}, {L"BG", L"S-1-5-32-546"}, {L"PU", L"S-1-5-32-547"},
                                {L"WD", L"S-1-1-0"},      {L"AU", L"S-1-5-11"},     {L"IU", L"S-1-5-4"},
                                {L"AN", L"S-1-5-7"},      {L"PS", L"S-1-5-10"},     {L"NU", L"S-1-5-2"},
                                {L"LS", L"S-1-5-19"},     {L"NS", L"S-1-5-20"},     {L"AC", L"S-1-15-2-1"},
                                {L"RC", L"S-1-5-12"}};
    const auto grantingAll = [](const std::wstring& who) { return L"O:BAD:(A;;FA;;;" + who + L")"; };
    for (const Alias& alias : Others) {
        const std::string name(alias.name, alias.name + 2);
        EXPECT_EQ(OnlyAdministratorsCanChange(grantingAll(alias.name)), Changeable(alias.sid)) << name;
        EXPECT_EQ(OnlyAdministratorsCanChange(grantingAll(alias.sid)), Changeable(alias.sid))
            << name << "'s SID";
    }
    for (const wchar_t* who :
         {L"SY", L"S-1-5-18", L"BA", L"S-1-5-32-544", L"CO", L"S-1-3-0", L"CG", L"S-1-3-1", TrustedInstaller})
        EXPECT_EQ(OnlyAdministratorsCanChange(grantingAll(who)), Safe())
            << std::string(who, who + std::wcslen(who));
}

struct FolderCase {
    const char* name;
    std::wstring_view path;
    std::wstring_view folder;
};

constexpr FolderCase FolderCases[] = {
    {"NestedFile", L"C:\\Program Files\\Vantle\\Vantle.exe", L"C:\\Program Files\\Vantle"},
    {"FileInTheDriveRoot", L"C:\\Vantle.exe", L"C:\\"},
    {"TheRootIsItsOwnFolder", L"C:\\", L"C:\\"},
    {"UncFile", L"\\\\server\\share\\tools\\Vantle.exe", L"\\\\server\\share\\tools"},
    {"FileInAShareRoot", L"\\\\server\\share\\Vantle.exe", L"\\\\server\\share\\"},
    {"NoFolder", L"Vantle.exe", L""},
};

TEST(FolderOf, FindsTheFolderUpToTheVolumesRoot) {
    for (const FolderCase& c : FolderCases)
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.name;
}

TEST(FolderChain, RunsFromTheFileToTheRoot) {
    EXPECT_EQ(FolderChain(L"C:\\Program Files\\Vantle\\Vantle.exe"),
              (std::vector<std::wstring>{L"C:\\Program Files\\Vantle\\Vantle.exe",
                                         L"C:\\Program Files\\Vantle", L"C:\\Program Files", L"C:\\"}));
    EXPECT_EQ(FolderChain(L"C:\\Vantle.exe"), (std::vector<std::wstring>{L"C:\\Vantle.exe", L"C:\\"}));
}

// Descriptors as Windows gives them on a fresh installation.
const std::wstring DriveRoot =
    L"O:SYD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICIIO;GA;;;CO)(A;OICI;0x1200a9;;;BU)"
    L"(A;CI;LC;;;AU)(A;OICIIO;SDGXGWGR;;;AU)";
const std::wstring ProgramFiles =
    L"O:" + TI + L"D:PAI(A;;FA;;;" + TI + L")(A;;0x1301bf;;;SY)(A;;0x1301bf;;;BA)(A;;0x1200a9;;;BU)";
const std::wstring Installed = L"O:SYD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)";
const std::wstring UserOwned = L"O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;BA)";
const std::wstring LetsUsersDeleteChildren = L"O:BAD:(A;;FA;;;BA)(A;;0x1200e9;;;BU)";

std::vector<Link> ChainOf(std::wstring_view path, std::initializer_list<std::wstring> descriptors) {
    std::vector<Link> chain;
    auto descriptor = descriptors.begin();
    for (const std::wstring& folder : FolderChain(path))
        chain.push_back(
            {folder, descriptor != descriptors.end() ? std::optional(*descriptor++) : std::nullopt});
    return chain;
}

TEST(ChainIsSafe, JudgesEveryFolderUpToTheRoot) {
    const std::wstring path = L"C:\\Program Files\\Vantle\\Vantle.exe";
    EXPECT_TRUE(ChainIsSafe(ChainOf(path, {Installed, Installed, ProgramFiles, DriveRoot})).Safe())
        << "an installed copy; the root lets users add folders, which replaces nothing";

    const auto userParent =
        ChainIsSafe(ChainOf(L"C:\\Tools\\Vantle\\Vantle.exe", {Installed, Installed, UserOwned, DriveRoot}));
    EXPECT_FALSE(userParent.Safe()) << "a safe folder under one the user owns, who could rename it away";
    EXPECT_EQ(userParent, Unsafe(Concern::OwnedBy, L"S-1-5-21-1-2-3-1001", L"C:\\Tools"));

    const auto deleteChild = ChainIsSafe(ChainOf(L"C:\\Tools\\Vantle\\Vantle.exe",
                                                 {Installed, Installed, LetsUsersDeleteChildren, DriveRoot}));
    EXPECT_FALSE(deleteChild.Safe()) << "a parent that lets users delete the folder";
    EXPECT_EQ(deleteChild, Unsafe(Concern::DeletableBy, L"S-1-5-32-545", L"C:\\Tools", L"C:\\Tools\\Vantle"));

    const auto share = ChainIsSafe(
        ChainOf(L"\\\\server\\share\\Vantle\\Vantle.exe", {Installed, Installed, ProgramFiles, DriveRoot}));
    EXPECT_FALSE(share.Safe()) << "a share's files are what its server says, whatever their permissions";
    EXPECT_EQ(share, Unsafe(Concern::NetworkShare, {}, L"\\\\server\\share\\Vantle\\Vantle.exe"));

    const auto unread = ChainIsSafe(ChainOf(path, {Installed, Installed, ProgramFiles}));
    EXPECT_EQ(unread, Unsafe(Concern::Unreadable, {}, L"C:\\")) << "the root's permissions could not be read";
    EXPECT_EQ(ChainIsSafe({}), Unsafe(Concern::NothingToCheck));
}

TEST(ChainIsSafe, AJunctionOnTheWayIsJudgedByTheRealPath) {
    // Started as C:\Users\me\link\Vantle.exe through a junction the user owns, which
    // leads to the installed folder: the real path is what is registered and judged.
    const std::wstring launched = L"C:\\Users\\me\\link\\Vantle.exe";
    const std::wstring real = L"C:\\Program Files\\Vantle\\Vantle.exe";
    EXPECT_FALSE(
        ChainIsSafe(ChainOf(launched, {Installed, UserOwned, UserOwned, Installed, DriveRoot})).Safe());
    EXPECT_TRUE(ChainIsSafe(ChainOf(real, {Installed, Installed, ProgramFiles, DriveRoot})).Safe());
}

} // namespace
