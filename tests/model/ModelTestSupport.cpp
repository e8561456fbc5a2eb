#include "ModelTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string Describe(const TVarnelValues& settings)
{
    std::string text;
    for (int i = 0; i < settings.Count(); ++i) {
        const TVarnelProperty* property = settings.Objects(i);
        text += settings.Strings(i) + "=" + property->FieldValue;
        if (property->Options) {
            text += " [";
            for (int o = 0; o < property->Options->Count(); ++o)
                text += (o ? "|" : "") + property->Options->Strings(o);
            text += "]";
        }
        text += "\n";
    }
    return text;
}

TVarnelProperty& AddSetting(TVarnel& record, const std::string& name, const std::string& value)
{
    auto property = std::make_unique<TVarnelProperty>();
    property->FieldName = name;
    property->FieldValue = value;
    TVarnelProperty& result = *property;
    record.SettingsList.AddObject(name, std::move(property));
    return result;
}

TVarnelProperty& AddDropDown(TVarnel& record, const std::string& name, const std::string& value,
                             std::initializer_list<std::string> options)
{
    TVarnelProperty& property = AddSetting(record, name, value);
    property.Options = std::make_unique<TVarnelEnum>();
    for (const std::string& option : options)
        property.Options->Add(option);
    return property;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-model-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

int TempFolder::FileCount() const
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(FPath))
        ++count;
    return count;
}
