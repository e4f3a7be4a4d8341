/*
 * Drives the Crypt helper through sealing and opening texts, its key file, the machine UUID and
 * the Dravelin signature. A sealed text is Base64 over bytes that open only under the same key and
 * context, and one that cannot be opened comes back as the empty text instead of an error. The
 * fixture gives its helper a fresh key directory before the first seal; tests that need a restart
 * or another installation build more helpers on the same or a different directory. Signatures are
 * compared with a second implementation written in the test.
 */
#include <framework/core/exception.h>
#include <framework/core/base64.h>
#include <framework/net/crypt.h>
#include <framework/net/textsealer.h>
#include <support/logcapture.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <set>
#include <string>

#include <sys/stat.h>

namespace {

using namespace std::string_literals;
using Context = Crypt::SealContext;

// Lower-case 8-4-4-4-12 hexadecimal, with the version digit 4 and a
// variant digit of 8, 9, a or b.
bool hasVersion4Form(const std::string& uuid)
{
    // The length is tested first because the accesses at 14 and 19 rely on it: a shorter text is
    // refused before either is read.
    if (uuid.size() != 36 || uuid[14] != '4' || std::string_view("89ab").find(uuid[19]) == std::string_view::npos)
        return false;
    for (size_t i = 0; i < uuid.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = uuid[i];
        // A hyphen is required at the four separator places and refused everywhere else, so a
        // 36-character text with a shifted hyphen fails here.
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A helper whose sealing key lives in a directory of its own.
class CryptTest : public testing::Test
{
protected:
    // The directory must be set before the first seal or UUID request, as those are what need the
    // key.
    CryptTest() { m_crypt.setSealingKeyDirectory(m_directory.path()); }

    std::filesystem::path keyFile() const { return m_directory / TextSealer::kKeyFileName; }

    // Declared before the helper, so the directory exists when the constructor body hands over its
    // path and is removed only after the helper is gone.
    TemporaryDirectory m_directory;
    Crypt m_crypt;
};

// Masks the file type out of the mode, so a regular file with mode 0100600 gives 0600. If stat
// fails, the zeroed struct gives 0, which also fails the callers' comparison.
mode_t permissionsOf(const std::filesystem::path& path)
{
    struct stat status = {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 0777;
}

TEST_F(CryptTest, SealedTextsOpenToThemselves)
{
    std::string binary;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    // The text so includes NUL and bytes that are not valid UTF-8.
    for (int byte = 0; byte < 256; ++byte)
        binary += static_cast<char>(byte);
    const struct
    {
        const char* name;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"password", "hunter2"},
        {"binary", binary},
        {"long", std::string(10000, 'p')},
        {"utf-8",
            "sm\xc3\xb8rrebr\xc3\xb8"
            "d"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const Context context : {Context::MachineUuid, Context::Fixed}) {
            const std::string sealed = m_crypt.encrypt(row.text, context);
            // Holds for the empty text too: its sealed form is still Base64 that decodes.
            EXPECT_TRUE(Base64::decode(sealed).has_value());
            EXPECT_EQ(m_crypt.decrypt(sealed, context), row.text);
        }
    }
    // Every seal draws a new nonce.
    EXPECT_NE(m_crypt.encrypt("same", Context::Fixed), m_crypt.encrypt("same", Context::Fixed));
}

TEST_F(CryptTest, OnlyTheSameKeyAndContextOpenASealedText)
{
    // As scripts do: the machine UUID first, then the texts bound to it.
    const std::string machine = m_crypt.getMachineUUID();
    // Bound to the UUID that the call above made, so opening it takes both the key in the
    // directory and that UUID.
    const std::string sealed = m_crypt.encrypt("secret", Context::MachineUuid);

    // The key file outlives the helper: a new one in the same place opens it.
    Crypt restarted;
    restarted.setSealingKeyDirectory(m_directory.path());
    // The machine UUID is itself a sealed text, so the key directory has to be set before this
    // call can open it.
    ASSERT_TRUE(restarted.setMachineUUID(machine));
    EXPECT_EQ(restarted.decrypt(sealed, Context::MachineUuid), "secret");

    Crypt otherMachineUuid;
    otherMachineUuid.setSealingKeyDirectory(m_directory.path());
    // Makes a fresh UUID under the same key. Key and context now match those of the sealed text,
    // which leaves the UUID as the only difference.
    otherMachineUuid.getMachineUUID();
    EXPECT_EQ(otherMachineUuid.decrypt(sealed, Context::MachineUuid), "");

    TemporaryDirectory elsewhere;
    Crypt otherInstallation;
    otherInstallation.setSealingKeyDirectory(elsewhere.path());
    // Here the key differs, so the sealed machine UUID does not open and is refused with false,
    // not with an exception.
    ASSERT_FALSE(otherInstallation.setMachineUUID(machine));
    EXPECT_EQ(otherInstallation.decrypt(sealed, Context::MachineUuid), "");

    EXPECT_EQ(m_crypt.decrypt(sealed, Context::Fixed), "");
}

TEST_F(CryptTest, AnyChangedByteOpensToTheEmptyText)
{
    // Works on the decoded bytes, so each change below hits the sealed data itself and the text
    // handed in is still well-formed Base64.
    const std::string block = *Base64::decode(m_crypt.encrypt("the text", Context::Fixed));
    for (size_t at = 0; at < block.size(); ++at) {
        SCOPED_TRACE(at);
        std::string changed = block;
        // Flipping the lowest bit always gives a different byte, whatever the value was, so no
        // round of the loop can pass an unchanged block.
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_EQ(m_crypt.decrypt(Base64::encode(changed), Context::Fixed), "");
    }
    // The last two rows are proper Base64 of a block one byte too short or too long, so the
    // refusal has to come from opening the block, not from decoding the text.
    const struct
    {
        const char* name;
        std::string sealed;
    } rows[] = {
        {"empty", ""},
        {"not base64", "@@@@"},
        {"unpadded", Base64::encode(block).substr(1)},
        {"cut short", Base64::encode(block.substr(0, block.size() - 1))},
        {"longer", Base64::encode(block + "x")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_crypt.decrypt(row.sealed, Context::Fixed), "");
    }
}

TEST_F(CryptTest, KeyFileIsTheOwnersOnly)
{
    m_crypt.encrypt("x", Context::Fixed);
    ASSERT_TRUE(std::filesystem::exists(keyFile()));
    EXPECT_EQ(permissionsOf(keyFile()), 0600U);
    EXPECT_EQ(std::filesystem::file_size(keyFile()), 37U);

    // A key file that others could read is restricted before it is used.
    const std::string sealed = m_crypt.encrypt("y", Context::Fixed);
    // Adds read rights for group and others to the 0600 checked above, which makes the mode 0644.
    std::filesystem::permissions(
        keyFile(), std::filesystem::perms::group_read | std::filesystem::perms::others_read, std::filesystem::perm_options::add);
    const LogCapture log;
    // A new helper has yet to read the key file, so it is the one that meets the widened
    // permissions.
    Crypt restarted;
    restarted.setSealingKeyDirectory(m_directory.path());
    EXPECT_EQ(restarted.decrypt(sealed, Context::Fixed), "y");
    // The rights are back to the owner's although the helper was only asked to open a text, never
    // to seal one.
    EXPECT_EQ(permissionsOf(keyFile()), 0600U);
    EXPECT_TRUE(log.saw("could be read by other users"));
}

TEST_F(CryptTest, ADamagedKeyFileIsReportedAndKept)
{
    // The temporary stream closes at the end of this statement, so the nine bytes are on disk
    // before the helper first looks for its key.
    std::ofstream(keyFile()) << "not a key";
    // Sets the mode to 0600 whatever the umask gave, so that the damaged content is the only thing
    // wrong with the file.
    std::filesystem::permissions(keyFile(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const LogCapture log;
    const std::string sealed = m_crypt.encrypt("z", Context::Fixed);
    EXPECT_TRUE(log.saw("is damaged: texts sealed now cannot be opened after a restart"));
    // The run goes on with a key of its own; the file is left for the user.
    EXPECT_EQ(m_crypt.decrypt(sealed, Context::Fixed), "z");
    // Nine is the length of "not a key": the damaged file was neither replaced nor extended.
    EXPECT_EQ(std::filesystem::file_size(keyFile()), 9U);
}

// Uses no fixture, since CryptTest would give the helper a directory.
TEST(CryptWithoutWriteDirectory, SealsForThisRunOnly)
{
    Crypt crypt;
    crypt.setSealingKeyDirectory({});
    const LogCapture log;
    const std::string sealed = crypt.encrypt("w", Crypt::SealContext::Fixed);
    // The same helper opens the text, so the key it made has to stay in memory between the two
    // calls.
    EXPECT_EQ(crypt.decrypt(sealed, Crypt::SealContext::Fixed), "w");
    EXPECT_TRUE(log.saw("No write directory to keep the sealing key in"));
}

TEST_F(CryptTest, UuidsAreVersion4WithTheRfcVariant)
{
    std::set<std::string> seen;
    // Each of the 122 random bits must show both values.
    std::array<int, 32> onesPerDigitBit{};
    // Each digit position collects 4 × 2000 = 8000 bits, so about 4000 ones are expected with a
    // standard deviation near 45. The bounds below lie 400 away, about nine deviations, so chance
    // practically never fails the test.
    constexpr int kDraws = 2000;
    for (int draw = 0; draw < kDraws; ++draw) {
        const std::string uuid = m_crypt.genUUID();
        ASSERT_TRUE(hasVersion4Form(uuid)) << uuid;
        seen.insert(uuid);
        // Cuts out the hyphens at 8, 13, 18 and 23, leaving 32 digits. The version digit moves
        // from 14 to 12 and the variant digit from 19 to 16.
        const std::string digits = uuid.substr(0, 8) + uuid.substr(9, 4) + uuid.substr(14, 4) + uuid.substr(19, 4) + uuid.substr(24);
        for (size_t i = 0; i < digits.size(); ++i)
            onesPerDigitBit[i] += std::popcount(static_cast<unsigned>(std::stoi(digits.substr(i, 1), nullptr, 16)));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kDraws));
    for (size_t i = 0; i < onesPerDigitBit.size(); ++i) {
        // These two digits are not fully random. The version digit is always 4, one set bit per
        // draw, so it would count exactly 2000 and miss the range; the variant digit has its two
        // upper bits fixed.
        if (i == 12 || i == 16)
            continue;
        SCOPED_TRACE(i);
        // Four bits a digit: about half of 4 × 2000 are ones.
        EXPECT_GT(onesPerDigitBit[i], 3600);
        EXPECT_LT(onesPerDigitBit[i], 4400);
    }
}

TEST_F(CryptTest, MachineUuidIsMadeOnceAndReplacedOnlyByAValidText)
{
    const std::string machine = m_crypt.getMachineUUID();
    // Sealing draws a new nonce each time, so equal texts mean that the sealed form is kept and
    // not made anew on each call.
    EXPECT_EQ(m_crypt.getMachineUUID(), m_crypt.getMachineUUID());
    // The machine UUID is sealed in the Fixed context, so it can be opened before any machine UUID
    // is known.
    const std::string opened = m_crypt.decrypt(machine, Context::Fixed);
    EXPECT_EQ(opened.size(), 36U);
    EXPECT_EQ(opened[14], '4');
    EXPECT_TRUE(m_crypt.setMachineUUID(machine));
    EXPECT_EQ(m_crypt.getMachineUUID(), machine);

    const std::string other = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";
    const struct
    {
        const char* name;
        std::string text;
        const char* result; // "true", "false" or "error"
        // Null where the call must leave the machine UUID as it was.
        const char* machineAfter;
    } rows[] = {
        {"empty argument", "", "false", nullptr},
        {"too short", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", "false", nullptr},
        {"no UUID, 36 characters", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fz", "error", nullptr},
        {"too many digits", "0f1e2d3c4b5a69788796a5b4c3d2e1f0abcd", "error", nullptr},
        {"upper case", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "true", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"},
        {"braces and stray hyphens", "{-" + other.substr(0, 16) + "-" + other.substr(16) + "}", "true",
            "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"},
        {"unbalanced brace", "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", "error", nullptr},
    };
    // A text that is not 36 characters long gives false, while one of 36 that holds no UUID
    // throws. The row with braces keeps to that length: 2 + 16 + 1 + 16 + 1 = 36. Rows share one
    // helper, so each starts from the UUID the row before left.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = m_crypt.decrypt(m_crypt.getMachineUUID(), Context::Fixed);
        // The empty row is passed on unsealed, so it tests an empty argument and not a sealed
        // empty text.
        const std::string argument = row.text.empty() ? "" : m_crypt.encrypt(row.text, Context::Fixed);
        std::string result;
        try {
            result = m_crypt.setMachineUUID(argument) ? "true" : "false";
        } catch (const stdext::exception& e) {
            result = "error";
            EXPECT_STREQ(e.what(), "setMachineUUID: the sealed text does not hold a UUID");
        }
        EXPECT_EQ(result, row.result);
        // Compares the opened UUIDs, since the sealed forms of one UUID differ with the nonce.
        EXPECT_EQ(m_crypt.decrypt(m_crypt.getMachineUUID(), Context::Fixed), row.machineAfter ? row.machineAfter : before);
    }

    // Sealed elsewhere: it does not open here, so it is no machine UUID.
    TemporaryDirectory elsewhere;
    Crypt otherInstallation;
    otherInstallation.setSealingKeyDirectory(elsewhere.path());
    EXPECT_FALSE(m_crypt.setMachineUUID(otherInstallation.getMachineUUID()));
}

// The signature written out step by step from its description, sharing no
// code with the program's.
uint32_t referenceSignature(const DravelinSignatureSettings& s, const std::array<uint32_t, 8>& inputs)
{
    auto rotate = [&](uint32_t v) {
        const unsigned r = static_cast<unsigned>(s.rotation) % 32;
        // A rotation by 0 is handled apart because shifting a 32-bit value right by 32 is
        // undefined.
        return r == 0 ? v : (v << r) | (v >> (32 - r));
    };
    // With the custom settings below and an input of 0: (0 + 1) ^ 0xFFFF0000 = 0xFFFF0001, rotated
    // left by 5 gives 0xFFE0003F, and the shifted input adds nothing.
    uint32_t value = rotate((inputs[0] + s.firstAddend) ^ s.firstMask) ^ (inputs[0] >> s.inputShift);
    for (size_t i = 1; i < inputs.size(); ++i) {
        // Sums wrap at 32 bits. Going on from 0xFFE0003F with input 0: 0xFE0003F0 + 0x007FF000 +
        // 0x12345678 wraps to 0x10B44A68.
        const uint32_t mixed = inputs[i] + (value << s.leftShift) + (value >> s.rightShift) + s.stepAddend;
        value = rotate(value ^ mixed) ^ (inputs[i] >> s.inputShift);
    }
    return value ^ s.finalMask;
}

TEST_F(CryptTest, SignatureMixesEveryInputWithTheSettings)
{
    // The four shift and rotation counts all differ, so using one in place of another changes the
    // result. The final mask of 0 leaves the chained value bare.
    DravelinSignatureSettings custom;
    custom.firstAddend = 1;
    custom.firstMask = 0xFFFF0000;
    custom.stepAddend = 0x12345678;
    custom.finalMask = 0;
    custom.rotation = 5;
    custom.inputShift = 3;
    custom.leftShift = 4;
    custom.rightShift = 9;
    // The third row holds the largest value of each parameter's width, 16, 32 or 8 bits, which
    // makes the sums wrap. No value exceeds its width, so the casts below lose nothing.
    const std::array<std::array<uint32_t, 8>, 4> inputs = {{
        {0, 0, 0, 0, 0, 0, 0, 0},
        {2, 1412, 0x01234567, 0x89ABCDEF, 0xDEADBEEF, 0x0BADF00D, 1700000000, 0x7F},
        {0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF},
        {10, 1098, 1, 2, 3, 4, 5, 6},
    }};
    for (const DravelinSignatureSettings& settings : {DravelinSignatureSettings{}, custom}) {
        m_crypt.setDravelinSignatureSettings(settings);
        for (const auto& row : inputs) {
            SCOPED_TRACE(row[1]);
            EXPECT_EQ(m_crypt.generateDravelinSignature(static_cast<uint16_t>(row[0]), static_cast<uint16_t>(row[1]), row[2], row[3],
                          row[4], row[5], row[6], static_cast<uint8_t>(row[7])),
                referenceSignature(settings, row));
        }
    }
    // Every input counts.
    m_crypt.setDravelinSignatureSettings({});
    const uint32_t base = m_crypt.generateDravelinSignature(2, 1412, 1, 2, 3, 4, 5, 6);
    // Changes the last input by one and then the first, the two ends of the chain.
    EXPECT_NE(m_crypt.generateDravelinSignature(2, 1412, 1, 2, 3, 4, 5, 7), base);
    EXPECT_NE(m_crypt.generateDravelinSignature(3, 1412, 1, 2, 3, 4, 5, 6), base);
}

}
