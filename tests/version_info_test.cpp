// The version resource that Explorer shows in the files' properties.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct VersionCase {
    const char* file;
    const char* internal_name;
};

std::string StringValue(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT size = 0;
    const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &size) || size == 0) {
        return "<missing>";
    }
    return value;
}

TEST(VersionInfo, BinariesCarryTheProjectVersion) {
    const VersionCase cases[] = {{"ebcdic.dll", "ebcdic"}, {"ebcdic-convert.exe", "ebcdic-convert"}};
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.file);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(c.file, &ignored);
        ASSERT_GT(size, 0u) << "no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(c.file, 0, size, info.data()));

        EXPECT_EQ(StringValue(info, "FileVersion"), EBCDIC_VERSION);
        EXPECT_EQ(StringValue(info, "ProductVersion"), EBCDIC_VERSION);
        EXPECT_EQ(StringValue(info, "OriginalFilename"), c.file);
        EXPECT_EQ(StringValue(info, "InternalName"), c.internal_name);
        EXPECT_EQ(StringValue(info, "ProductName"), "ebcdic");
        EXPECT_NE(StringValue(info, "FileDescription"), "<missing>");
        EXPECT_NE(StringValue(info, "LegalCopyright").find("MIT"), std::string::npos);

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixed_size = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size));
        EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(EBCDIC_VERSION_MAJOR << 16 | EBCDIC_VERSION_MINOR));
        EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(EBCDIC_VERSION_PATCH << 16));

        struct Translation {
            WORD language;
            WORD code_page;
        }* translation = nullptr;
        UINT translation_size = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&translation), &translation_size));
        ASSERT_GE(translation_size, sizeof *translation);
        EXPECT_EQ(translation->language, 0x0409);
        EXPECT_EQ(translation->code_page, 1252);
    }
}

}  // namespace
