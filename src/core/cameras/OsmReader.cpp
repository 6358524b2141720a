/*
 * Imports speed cameras from OpenStreetMap data given either as Overpass JSON or as OSM XML. Both
 * readers fill the same OsmData with nodes in file order and with relations, numbering every
 * element by its place in the file. CameraPoints then takes each node tagged highway=speed_camera
 * or named as the device of an enforcement relation. ReadRelations runs first and gathers, for
 * each device node, the driving directions taken from the relations' from and to nodes, plus a
 * fallback speed limit. A camera yields one point per direction it is known for, and unusable
 * relations and nodes become skipped entries.
 */
#include "cameras/PositionReaders.h"
#include "cameras/PositionImportText.h"
#include "cameras/XmlPoints.h"

#include "common/Translated.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <map>
#include <set>

namespace {

using Tags = std::map<QString, QString>;

struct OsmNode {
    // Counts every element of the file, not only nodes, so node and relation numbers share one
    // sequence.
    int number = 0; // place among the file's elements
    double lat = 0;
    double lon = 0;
    // False when latitude or longitude was missing or unreadable; lat and lon then hold 0 and must
    // not be used.
    bool located = false;
    Tags tags;
};

struct OsmMember {
    QString type;
    qint64 ref = 0;
    QString role;
};

struct OsmRelation {
    int number = 0;
    qint64 id = 0;
    Tags tags;
    std::vector<OsmMember> members;
};

// The elements of a file, whichever form it came in.
struct OsmData {
    std::map<qint64, OsmNode> nodes;
    // Ids in the order the nodes appeared, because the map itself is ordered by id. A repeated id
    // keeps its first node and appears here once.
    std::vector<qint64> nodeOrder;
    std::vector<OsmRelation> relations;
};

QString Tag(const Tags& tags, const char* key)
{
    const auto found = tags.find(QLatin1String(key));
    return found == tags.end() ? QString() : found->second;
}

bool IsCamera(const Tags& tags)
{
    return Tag(tags, "highway") == QStringLiteral("speed_camera");
}

// Returns the first node member with the given role that exists in the file and has a position, or
// nullptr when there is none.
const OsmNode* MemberNode(const OsmData& data, const OsmRelation& relation, const char* role)
{
    for (const OsmMember& member : relation.members) {
        if (member.type != QStringLiteral("node") || member.role != QLatin1String(role))
            continue;
        const auto found = data.nodes.find(member.ref);
        if (found != data.nodes.end() && found->second.located)
            return &found->second;
    }
    return nullptr;
}

// What the enforcement relations say about each camera node they name.
struct RelationFacts {
    // Direction sectors from every enforcement relation that names the node; the set drops
    // repeats.
    std::set<uint8_t> sectors;
    // The maxspeed of the first relation that gave one.
    QString maxspeed;
};

std::map<qint64, RelationFacts> ReadRelations(const OsmData& data, ImportedPoints& read)
{
    std::map<qint64, RelationFacts> facts;
    for (const OsmRelation& relation : data.relations) {
        if (Tag(relation.tags, "type") != QStringLiteral("enforcement"))
            continue;
        const QString name = Tag(relation.tags, "name");
        const QString kind = Tag(relation.tags, "enforcement");
        // Average-speed sections are reported and skipped, as are relations that check anything
        // but speed. A relation with no enforcement tag is treated like maxspeed.
        if (kind == QStringLiteral("average_speed")) {
            read.skipped.push_back({relation.number, name,
                                    PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "relation %1 är en sträckmätning, som enheten inte varnar för som en punkt"))
                                        .arg(relation.id)});
            continue;
        }
        if (!kind.isEmpty() && kind != QStringLiteral("maxspeed")) {
            read.skipped.push_back({relation.number, name,
                                    PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "relation %1 övervakar annat än hastighet (%2)")).arg(relation.id).arg(kind)});
            continue;
        }
        std::vector<qint64> devices;
        for (const OsmMember& member : relation.members)
            if (member.type == QStringLiteral("node") && member.role == QStringLiteral("device"))
                devices.push_back(member.ref);
        // The camera's direction is the bearing from the from node to the device or, without a
        // usable from node, from the device to the to node. With neither, the device gets no
        // sector from this relation.
        const OsmNode* from = MemberNode(data, relation, "from");
        const OsmNode* to = MemberNode(data, relation, "to");
        bool found = false;
        for (const qint64 ref : devices) {
            const auto node = data.nodes.find(ref);
            if (node == data.nodes.end() || !node->second.located)
                continue;
            found = true;
            // A device named by several relations gathers the sectors of all of them.
            RelationFacts& fact = facts[ref];
            const OsmNode& device = node->second;
            if (from != nullptr)
                fact.sectors.insert(PointValues::SectorOf(PointValues::BearingBetween(from->lat, from->lon, device.lat, device.lon)));
            else if (to != nullptr)
                fact.sectors.insert(PointValues::SectorOf(PointValues::BearingBetween(device.lat, device.lon, to->lat, to->lon)));
            if (fact.maxspeed.isEmpty())
                fact.maxspeed = Tag(relation.tags, "maxspeed");
        }
        // Reported only when none of the relation's devices is a located node of the file.
        if (!found)
            read.skipped.push_back({relation.number, name,
                                    PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "relation %1: kameranoden (device) finns inte i filen")).arg(relation.id)});
    }
    return facts;
}

ImportedPoints CameraPoints(const OsmData& data)
{
    ImportedPoints read;
    const std::map<qint64, RelationFacts> relations = ReadRelations(data, read);
    // Walks the nodes in file order, so the points keep the file's order.
    for (const qint64 id : data.nodeOrder) {
        const OsmNode& node = data.nodes.at(id);
        const auto fact = relations.find(id);
        const bool named = fact != relations.end();
        if (!IsCamera(node.tags) && !named)
            continue;
        ImportedPoint point;
        point.number = node.number;
        point.name = Tag(node.tags, "name");
        point.source = QStringLiteral("OpenStreetMap node %1").arg(id);
        if (!node.located) {
            read.skipped.push_back({point.number, point.name, PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "punkten saknar latitud eller longitud"))});
            continue;
        }
        point.lat = node.lat;
        point.lon = node.lon;
        QString maxspeed = Tag(node.tags, "maxspeed");
        // The node's own maxspeed wins over the relations'; a missing or unreadable value gives 0.
        if (maxspeed.isEmpty() && named)
            maxspeed = fact->second.maxspeed;
        point.speed = PointValues::Speed(maxspeed).value_or(0);
        // The node's own direction wins; the relations only fill in where it has none.
        std::set<uint8_t> sectors;
        if (const std::optional<uint8_t> own = PointValues::Direction(Tag(node.tags, "direction")))
            sectors.insert(*own);
        else if (named)
            sectors = fact->second.sectors;
        // With no direction at all, the point gets bearing 0 and is still imported once.
        if (sectors.empty())
            sectors.insert(0);
        // One point per sector, each a copy with the same number, name and source; the set yields
        // the sectors in ascending order.
        for (const uint8_t sector : sectors) {
            point.bearing = sector;
            AcceptPoint(read, point);
        }
    }
    return read;
}

Tags JsonTags(const QJsonObject& element)
{
    Tags tags;
    const QJsonObject object = element.value(QStringLiteral("tags")).toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        tags[it.key()] = it.value().isString() ? it.value().toString() : QString::number(it.value().toDouble(), 'g', 17);
    return tags;
}

} // namespace

ImportedPoints ReadOsmJson(const QByteArray& bytes)
{
    QJsonParseError parseError;
    // For a document that is not an object, object() gives an empty object, so elements is just
    // undefined and the check below catches both cases.
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonValue elements = document.object().value(QStringLiteral("elements"));
    if (!document.isObject() || !elements.isArray()) {
        ImportedPoints read;
        read.error = document.isObject() ? PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "filen har ingen lista \"elements\" (Overpass JSON)"))
                                         : PositionImportText(QT_TRANSLATE_NOOP("PositionImport", "filen är inte läsbar JSON: %1")).arg(parseError.errorString());
        return read;
    }
    OsmData data;
    int number = 0;
    for (const QJsonValue& value : elements.toArray()) {
        const QJsonObject element = value.toObject();
        // Counted before the type test, so ways and other elements also take a number.
        ++number;
        const QString type = element.value(QStringLiteral("type")).toString();
        const qint64 id = element.value(QStringLiteral("id")).toInteger();
        if (type == QStringLiteral("node")) {
            OsmNode node;
            node.number = number;
            node.located = element.value(QStringLiteral("lat")).isDouble() && element.value(QStringLiteral("lon")).isDouble();
            node.lat = element.value(QStringLiteral("lat")).toDouble();
            node.lon = element.value(QStringLiteral("lon")).toDouble();
            node.tags = JsonTags(element);
            if (data.nodes.emplace(id, std::move(node)).second)
                data.nodeOrder.push_back(id);
        } else if (type == QStringLiteral("relation")) {
            OsmRelation relation{number, id, JsonTags(element), {}};
            for (const QJsonValue& member : element.value(QStringLiteral("members")).toArray()) {
                const QJsonObject object = member.toObject();
                // Members keep their order, and a missing ref reads as 0.
                relation.members.push_back({object.value(QStringLiteral("type")).toString(), object.value(QStringLiteral("ref")).toInteger(),
                                            object.value(QStringLiteral("role")).toString()});
            }
            data.relations.push_back(std::move(relation));
        }
    }
    return CameraPoints(data);
}

ImportedPoints ReadOsmXml(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement())
        return xml.hasError() ? XmlPoints::Unreadable(xml) : XmlPoints::WrongRoot(QStringLiteral("osm"));
    if (xml.name() != QStringLiteral("osm"))
        return XmlPoints::WrongRoot(QStringLiteral("osm"));
    OsmData data;
    int number = 0;
    // Walks the children of the root only; each child is one node, way, relation or other element,
    // and each one counts toward number.
    while (xml.readNextStartElement()) {
        ++number;
        const QXmlStreamAttributes attributes = xml.attributes();
        const qint64 id = attributes.value(QStringLiteral("id")).toLongLong();
        const bool isNode = xml.name() == QStringLiteral("node");
        const bool isRelation = xml.name() == QStringLiteral("relation");
        // Both are built for every child, but only the one matching the element is kept; tags of
        // any other element are collected and then dropped.
        OsmNode node;
        OsmRelation relation{number, id, {}, {}};
        if (isNode) {
            const std::optional<double> lat = PointValues::Decimal(attributes.value(QStringLiteral("lat")).toString());
            const std::optional<double> lon = PointValues::Decimal(attributes.value(QStringLiteral("lon")).toString());
            node.number = number;
            node.located = lat && lon;
            node.lat = lat.value_or(0);
            node.lon = lon.value_or(0);
        }
        // Reads the element's own children. skipCurrentElement finishes each one, nested content
        // included, so the next call lands on a sibling or stops at the parent's end tag.
        while (xml.readNextStartElement()) {
            const QXmlStreamAttributes inner = xml.attributes();
            if (xml.name() == QStringLiteral("tag")) {
                (isNode ? node.tags : relation.tags)[inner.value(QStringLiteral("k")).toString()] = inner.value(QStringLiteral("v")).toString();
            } else if (xml.name() == QStringLiteral("member")) {
                relation.members.push_back({inner.value(QStringLiteral("type")).toString(), inner.value(QStringLiteral("ref")).toLongLong(),
                                            inner.value(QStringLiteral("role")).toString()});
            }
            xml.skipCurrentElement();
        }
        // A repeated node id keeps the first node.
        if (isNode && data.nodes.emplace(id, std::move(node)).second)
            data.nodeOrder.push_back(id);
        else if (isRelation)
            data.relations.push_back(std::move(relation));
    }
    // An XML error anywhere gives the unreadable-file result instead of the elements read so far.
    if (xml.hasError())
        return XmlPoints::Unreadable(xml);
    return CameraPoints(data);
}
