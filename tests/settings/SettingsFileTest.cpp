// Settings files as "settings show" writes them and "settings set --from" reads them back: the
// strict reader, the round trip through an editor, and every change the save rules would not keep.

#include "FactoryImage.h"
#include "QtPrinters.h"
#include "settings/FactorySettings.h"
#include "settings/PelkorSettingsEditor.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsJson.h"
#include "settings/VigilnavSettingsEditor.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstring>
#include <variant>

namespace {

using P = PelkorSettingsEditor;
using V = VigilnavSettingsEditor;

// A Pelkor editor over an image; gps = the receiver's serial rate (bit/s), and logger whether the
// device has the logbook tab.
P Pelkor(const EEPROM_data& ee, bool logger = true, int32_t gps = 9600)
{
    P editor;
    editor.UpdateFormWithSettings(ee, true, logger, false, 1000, gps, QStringLiteral("AXN_2.31 3333 "));
    return editor;
}

CFG Model3(uint8_t brightness)
{
    CFG r;
    std::memset(&r, 0, sizeof r);
    r.DisplayMode = 1;
    r.Brightness = brightness;
    r.TimeBeforeWarning = 12;
    return r;
}

V Vigilnav(const CFG& record, int model = 3)
{
    V editor;
    editor.Load(record, model, true);
    return editor;
}

SettingsFileContent Read(const QByteArray& bytes)
{
    const auto read = ReadSettingsFile(bytes);
    if (const auto* error = std::get_if<QString>(&read)) {
        ADD_FAILURE() << error->toStdString();
        return {};
    }
    return std::get<SettingsFileContent>(read);
}

QString ReadError(const QByteArray& bytes)
{
    const auto read = ReadSettingsFile(bytes);
    const auto* error = std::get_if<QString>(&read);
    return error ? *error : QString();
}

QByteArray TextFile(const SettingsEditorBase& editor)
{
    return ("# Söker efter enhet...\n" + SettingsLines(editor).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QByteArray JsonFile(const SettingsEditorBase& editor)
{
    return QJsonDocument(SettingsJson(editor)).toJson();
}

// The image the editor saves over the one it was loaded from.
EEPROM_data Saved(const P& editor, EEPROM_data image)
{
    editor.UpdatePelkorEEWithSettings(image);
    return image;
}

bool SameImage(const EEPROM_data& a, const EEPROM_data& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(SettingsFile, TheReaderIsStrictAndNamesTheLine)
{
    const SettingsFileContent content =
        Read("\xEF\xBB\xBF# a comment\n\n  Hel och halvtimmes signal = ja\r\n#Visningsläge = nej\nAvstånds enhet =\n");
    ASSERT_EQ(content.assignments.size(), 2u);
    EXPECT_EQ(content.assignments[0].origin, QStringLiteral("rad 3"));
    EXPECT_EQ(content.assignments[0].text, QStringLiteral("Hel och halvtimmes signal = ja"));
    EXPECT_EQ(content.assignments[1].origin, QStringLiteral("rad 5"));

    const std::pair<QByteArray, const char*> refused[] = {
        {"Hel och halvtimmes signal = ja\nSöker efter enhet...\n", "rad 2: väntade NAMN = VÄRDE, fick: Söker efter enhet..."},
        {"{\"settings\": {\"maxSpeed\": 80}", "ogiltig JSON"},
        {"{\"family\": \"Pelkor\"}", "saknar objektet \"settings\""},
        {"{\"settings\": {\"maxSpeed\": [80]}}", "\"maxSpeed\": väntade ett värde"},
        {"{\"family\": 3, \"settings\": {}}", "\"family\" ska vara en text"},
        {QByteArray(LargestSettingsFile + 1, '#'), "större än en inställningsfil"},
    };
    for (const auto& [file, reason] : refused)
        EXPECT_TRUE(ReadError(file).contains(QString::fromUtf8(reason))) << reason << " / " << ReadError(file).toStdString();
}

TEST(SettingsFile, JsonEntriesAndBareValuesAreTheCommandLinesValues)
{
    const SettingsFileContent content = Read(R"({"family": "Pelkor", "settings": {
        "maxSpeed": {"name": "whatever", "value": 80}, "halfHourSignal": true, "logMinVolts": 12.4,
        "speedUnit": "mph", "gnssBaud": null}})");
    EXPECT_EQ(content.family, QStringLiteral("Pelkor"));
    P editor = Pelkor(FactoryImage());
    ASSERT_EQ(ApplySettings(editor, content, Unchangeable::Skip).refusal, std::nullopt);
    EXPECT_EQ(editor.Value(P::MaxSpeed), 80);
    EXPECT_EQ(editor.Value(P::HalfHourSignal), 1);
    EXPECT_DOUBLE_EQ(editor.Value(P::TriggerVolt), 12.4);
    EXPECT_EQ(editor.Value(P::SpeedUnit), 3);
    EXPECT_EQ(editor.Value(P::GpsRate), 0); // null: left as it was

    V vigilnav = Vigilnav(Model3(100));
    EXPECT_EQ(ApplySettings(vigilnav, content, Unchangeable::Skip).refusal,
              QStringLiteral("filen gäller en Pelkor, enheten är en Vigilnav"));
}

// What show writes goes back through set --from without a change, in both forms, whatever the
// device holds that the text form rounds (a Vigilnav brightness of 129 shows as 51 %).
TEST(SettingsFile, ShowThenSetOnTheSameDeviceChangesNothing)
{
    EEPROM_data ee = FactoryImage();
    ee.SpeedLimits[3] = {-3, 11}; // an own colour scheme
    ee.TriggerVolt = 63;
    for (const bool json : {false, true}) {
        const P shown = Pelkor(ee);
        P again = Pelkor(ee);
        const AppliedSettings applied =
            ApplySettings(again, Read(json ? JsonFile(shown) : TextFile(shown)), Unchangeable::Skip);
        EXPECT_EQ(applied.refusal, std::nullopt) << json;
        EXPECT_TRUE(applied.skipped.isEmpty()) << json;
        EXPECT_TRUE(SameImage(Saved(again, ee), Saved(shown, ee))) << json;
        EXPECT_TRUE(SameImage(Saved(again, ee), ee)) << json;

        CFG record = Model3(129);
        const V vigilnav = Vigilnav(record);
        V back = Vigilnav(record);
        ASSERT_EQ(ApplySettings(back, Read(json ? JsonFile(vigilnav) : TextFile(vigilnav)), Unchangeable::Skip).refusal,
                  std::nullopt);
        back.Save(record);
        EXPECT_EQ(record.Brightness, 129) << json;
    }
}

// A file saved, a setting changed, the file applied: the setting is back, on this device or
// another of the family, where what the other lacks stays as it is and one line names it.
TEST(SettingsFile, AFileBringsTheSettingsBack)
{
    const EEPROM_data ee = FactoryImage();
    const QByteArray file = TextFile(Pelkor(ee));
    EEPROM_data changed = ee;
    changed.MaxSpeed = 80;
    changed.flags2.Set(FLAGS2_TYPE::HalfHourSignal, true);
    changed.AddTunnel = 50;
    changed.SpeedLimits[0] = {6, 20}; // sport
    changed.SpeedLimits[1] = {6, 20};
    for (int row = 2; row < 10; ++row)
        changed.SpeedLimits[row] = {6, 30};
    P editor = Pelkor(changed);
    ASSERT_EQ(ApplySettings(editor, Read(file), Unchangeable::Skip).refusal, std::nullopt);
    EXPECT_TRUE(SameImage(Saved(editor, changed), ee));

    // Onto a device without the logbook: its lines stay behind, named once.
    P noLogbook = Pelkor(changed, false);
    const AppliedSettings applied = ApplySettings(noLogbook, Read(file), Unchangeable::Skip);
    EXPECT_EQ(applied.refusal, std::nullopt);
    EXPECT_TRUE(applied.skipped.contains(noLogbook.Info(P::AddTunnel).name)) << applied.skipped.join(u'|').toStdString();
    const EEPROM_data saved = Saved(noLogbook, changed);
    EXPECT_EQ(saved.MaxSpeed, 0);
    EXPECT_EQ(saved.AddTunnel, 50);
    // ... while the command line refuses what the device cannot take.
    P strict = Pelkor(changed, false);
    EXPECT_TRUE(ApplySettings(strict, Read(file), Unchangeable::Refuse).refusal->contains(QStringLiteral("finns inte")));
}

// The read-only value and the empty choice are no reason to refuse a file: the one is skipped
// (named only when the file wants it otherwise), the other leaves the control as it is.
TEST(SettingsFile, ReadOnlyValuesAndEmptyChoices)
{
    const EEPROM_data ee = FactoryImage();
    const QString lookAhead = Pelkor(ee).Info(P::LookAhead).name;
    P editor = Pelkor(ee, true, 4800); // a receiver at 4800 bit/s: no rate selected
    EXPECT_EQ(editor.Value(P::GpsRate), NoSelection);
    const QString file = lookAhead + QStringLiteral(" = ja\nÖverföringshastighet till GPS/GNSS modulen =\n") +
        lookAhead + QStringLiteral(" = nej\n");
    const AppliedSettings applied = ApplySettings(editor, Read(file.toUtf8()), Unchangeable::Skip);
    EXPECT_EQ(applied.refusal, std::nullopt);
    EXPECT_EQ(applied.skipped, QStringList{lookAhead});
    EXPECT_EQ(editor.Value(P::GpsRate), NoSelection);
    EXPECT_EQ(editor.Value(P::LookAhead), 0);
    EXPECT_TRUE(editor.SaveAllowed());
    EXPECT_EQ(editor.Wanted_GpsBaud, 4800);
    // A value that is none is refused even where the line would be skipped.
    EXPECT_TRUE(ApplySettings(editor, Read((lookAhead + QStringLiteral(" = kanske")).toUtf8()), Unchangeable::Skip)
                    .refusal->contains(QStringLiteral("rad 1: \"") + lookAhead + QStringLiteral("\" kan inte vara")));
}

TEST(SettingsFile, ABadLineRefusesTheWholeFileWithItsNumber)
{
    const EEPROM_data ee = FactoryImage();
    P editor = Pelkor(ee);
    const AppliedSettings applied = ApplySettings(
        editor, Read("Hel och halvtimmes signal = ja\n\n# ...\nOkänd inställning = 3\n"), Unchangeable::Skip);
    EXPECT_EQ(applied.refusal, QStringLiteral("rad 4: okänd inställning: Okänd inställning"));
    const AppliedSettings json =
        ApplySettings(editor, Read(R"({"settings": {"halfHourSignal": true, "noSuchKey": 1}})"), Unchangeable::Skip);
    EXPECT_EQ(json.refusal, QStringLiteral("\"noSuchKey\": okänd inställning: noSuchKey"));
}

// A change the editor's rules would not keep is refused with the rule's reason, in any order,
// while the same values given together with what makes them count go in.
TEST(SettingsFile, EveryChangeTheRulesWouldIgnoreIsRefused)
{
    const EEPROM_data ee = FactoryImage(); // standard colour scheme, km/t, one decimal off
    struct Case {
        const char* what;
        QStringList pelkor; // Pelkor assignments; empty for the Vigilnav case
        QStringList vigilnav;
        const char* reason; // empty: accepted
    };
    const QString ownYellow40 = Pelkor(ee).Info(P::OwnYellow0 + 1).name;
    const QString ownSound40 = Pelkor(ee).Info(P::OwnSound0 + 1).name;
    const QString decimal = Pelkor(ee).Info(P::OneDecimal).name;
    const QString unit = Pelkor(ee).Info(P::SpeedUnit).name;
    const QString scheme = Pelkor(ee).Info(P::Scheme).name;
    const QString own = Pelkor(ee).Info(P::Scheme).items[P::OwnScheme];
    const Case cases[] = {
        {"a threshold under a preset scheme", {ownYellow40 + QStringLiteral(" = 5")}, {},
         "\"Gul gräns 40\" = 5 sparas inte: gäller bara färgschemat \"Egen inställning\""},
        {"a speeding sound under a preset", {ownSound40 + QStringLiteral(" = nej")}, {}, "sparas inte: gäller bara färgschemat"},
        {"with the own scheme, either order", {ownYellow40 + QStringLiteral(" = 5"), scheme + QStringLiteral(" = ") + own}, {}, ""},
        {"a threshold equal to the preset's", {ownYellow40 + QStringLiteral(" = 0")}, {}, ""},
        {"no decimal with minutes per kilometre",
         {decimal + QStringLiteral(" = nej"), unit + QStringLiteral(" = minuter / kilometer")},
         {},
         "sparas inte: med hastighetsenheten \"minuter / kilometer\" visas alltid en decimal"},
        {"a brightness under Auto", {}, {QStringLiteral("Ljusstyrka display (%) = 80"), QStringLiteral("Auto = ja")},
         "\"Ljusstyrka display (%)\" = 80 sparas inte: med \"Auto\" styr enheten ljusstyrkan själv"},
        {"Auto alone", {}, {QStringLiteral("Auto = ja")}, ""},
    };
    for (const Case& c : cases) {
        P pelkor = Pelkor(ee);
        V vigilnav = Vigilnav(Model3(204)); // 80 %
        if (!c.pelkor.isEmpty()) {
            pelkor.Set(P::OneDecimal, 1); // so that turning it off is a change
        }
        SettingsEditorBase& editor = c.pelkor.isEmpty() ? static_cast<SettingsEditorBase&>(vigilnav) : pelkor;
        const QStringList& lines = c.pelkor.isEmpty() ? c.vigilnav : c.pelkor;
        const std::optional<QString> refusal = ApplySettings(editor, ArgumentAssignments(lines), Unchangeable::Refuse).refusal;
        if (QString::fromUtf8(c.reason).isEmpty())
            EXPECT_EQ(refusal, std::nullopt) << c.what;
        else
            EXPECT_TRUE(refusal && refusal->contains(QString::fromUtf8(c.reason)))
                << c.what << ": " << refusal.value_or(QStringLiteral("accepted")).toStdString();
    }

    // The window asks the same rule as the owner clicks: the box snaps back.
    P window = Pelkor(ee);
    ASSERT_TRUE(window.Set(P::OneDecimal, 1));
    ASSERT_TRUE(window.Set(P::SpeedUnit, 4));
    QString why;
    EXPECT_FALSE(window.Set(P::OneDecimal, 0, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("visas alltid en decimal"))) << why.toStdString();

    // A device that already held such a value may have it written back as it is.
    EEPROM_data inconsistent = ee;
    inconsistent.SpeedDistanceUnit.Set(SPEEDDISTANCE_TYPE::SpeedUnit, 4);
    P asItWas = Pelkor(inconsistent);
    EXPECT_EQ(ApplySettings(asItWas, Read(TextFile(asItWas)), Unchangeable::Skip).refusal, std::nullopt);

    // A model 1 shows the logbook switch but never saves it: the command line cannot change it.
    V model1 = Vigilnav(Model3(204), 1);
    EXPECT_TRUE(ApplySettings(model1, ArgumentAssignments({QStringLiteral("Aktivera körjournal = nej")}),
                              Unchangeable::Refuse)
                    .refusal->contains(QStringLiteral("går inte att ändra")));
}

TEST(SettingsFile, EveryControlHasItsOwnKey)
{
    P pelkor = Pelkor(FactoryImage());
    V vigilnav = Vigilnav(Model3(0));
    for (const SettingsEditorBase* editor : {static_cast<const SettingsEditorBase*>(&pelkor),
                                             static_cast<const SettingsEditorBase*>(&vigilnav)}) {
        QStringList keys;
        for (int id = 0; id < editor->Count(); ++id) {
            const QString key = editor->Info(id).key;
            EXPECT_FALSE(key.isEmpty()) << editor->Info(id).name.toStdString();
            EXPECT_FALSE(keys.contains(key)) << key.toStdString();
            keys << key;
        }
    }
}
