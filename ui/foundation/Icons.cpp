#include "ui/foundation/Icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace qm {

namespace {

// Stroke paths on a 24x24 grid, drawn with round caps and joins.
const QHash<QString, QString>& paths() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("lock"),
         QStringLiteral("<rect x='4.5' y='10.5' width='15' height='10.5' rx='3'/>"
                        "<path d='M8 10.5V7.5a4 4 0 0 1 8 0v3'/><path d='M12 15v2.5'/>")},
        {QStringLiteral("lock_open"),
         QStringLiteral("<rect x='4.5' y='10.5' width='15' height='10.5' rx='3'/>"
                        "<path d='M8 10.5V7.5a4 4 0 0 1 7.7-1.5'/><path d='M12 15v2.5'/>")},
        {QStringLiteral("password"),
         QStringLiteral("<rect x='2.5' y='7' width='19' height='10' rx='3'/>"
                        "<path d='M7 10.5v3M5.6 11.3l2.8 1.4M5.6 12.7l2.8-1.4'/>"
                        "<path d='M12 10.5v3M10.6 11.3l2.8 1.4M10.6 12.7l2.8-1.4'/><path d='M16 13.5h3'/>")},
        {QStringLiteral("phone_lock"),
         QStringLiteral("<rect x='5.5' y='2.5' width='13' height='19' rx='3'/><path d='M10.5 18.5h3'/>"
                        "<rect x='9' y='10' width='6' height='4.5' rx='1'/><path d='M10.3 10V8.8a1.7 1.7 0 0 "
                        "1 3.4 0V10'/>")},
        {QStringLiteral("history"),
         QStringLiteral(
             "<path d='M3.5 12a8.5 8.5 0 1 0 2.5-6'/><path d='M3.5 4v4.5H8'/><path d='M12 8v4.5l3 2'/>")},
        {QStringLiteral("sync"),
         QStringLiteral("<path d='M19.5 9A8 8 0 0 0 5.2 7.5'/><path d='M4.5 15a8 8 0 0 0 14.3 1.5'/>"
                        "<path d='M5 3.5v4h4'/><path d='M19 20.5v-4h-4'/>")},
        {QStringLiteral("settings"),
         QStringLiteral(
             "<circle cx='12' cy='12' r='3'/>"
             "<path d='M12 2.8l2 .3.6 2.3 1.6.9 2.3-.7 1.4 1.5-.7 2.3.9 1.6 2.3.6.3 2-.3 2-2.3.6-.9 1.6.7 "
             "2.3-1.4 1.5-2.3-.7-1.6.9-.6 2.3-2 .3-2-.3-.6-2.3-1.6-.9-2.3.7-1.4-1.5.7-2.3-.9-1.6-2.3-.6-.3-2 "
             ".3-2 2.3-.6.9-1.6-.7-2.3 1.4-1.5 2.3.7 1.6-.9.6-2.3z'/>")},
        {QStringLiteral("chevron_left"), QStringLiteral("<path d='M14.5 6l-6 6 6 6'/>")},
        {QStringLiteral("chevron_right"), QStringLiteral("<path d='M9.5 6l6 6-6 6'/>")},
        {QStringLiteral("arrow_back"),
         QStringLiteral("<path d='M19.5 12h-15'/><path d='M10.5 6l-6 6 6 6'/>")},
        {QStringLiteral("eye"),
         QStringLiteral(
             "<path d='M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z'/><circle cx='12' cy='12' r='3'/>")},
        {QStringLiteral("eye_off"),
         QStringLiteral("<path d='M2 12s3.6-7 10-7c2 0 3.7.7 5.1 1.6M22 12s-3.6 7-10 7c-2 0-3.7-.7-5.1-1.6'/>"
                        "<path d='M9.9 14.1a3 3 0 0 1 4.2-4.2'/><path d='M3 3l18 18'/>")},
        {QStringLiteral("shield"),
         QStringLiteral("<path d='M12 2.5l7.5 3v6c0 4.8-3.2 8.5-7.5 10-4.3-1.5-7.5-5.2-7.5-10v-6z'/>"
                        "<path d='M8.5 12l2.5 2.5 4.5-5'/>")},
        {QStringLiteral("error"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M12 7.5v5.5'/><path d='M12 16.5v.1'/>")},
        {QStringLiteral("info"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M12 11v5.5'/><path d='M12 7.5v.1'/>")},
        {QStringLiteral("warning"),
         QStringLiteral("<path d='M12 3.5l9.5 16.5h-19z'/><path d='M12 10v4.5'/><path d='M12 17.5v.1'/>")},
        {QStringLiteral("check"), QStringLiteral("<path d='M5 12.5l4.5 4.5L19 7.5'/>")},
        {QStringLiteral("close"), QStringLiteral("<path d='M6 6l12 12M18 6L6 18'/>")},
        {QStringLiteral("upload_file"),
         QStringLiteral("<path d='M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z'/><path d='M14 "
                        "3v5h5'/><path d='M12 17.5v-6M9.5 14l2.5-2.5 2.5 2.5'/>")},
        {QStringLiteral("description"),
         QStringLiteral("<path d='M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z'/><path d='M14 "
                        "3v5h5'/><path d='M9 13h6M9 16.5h6'/>")},
        {QStringLiteral("tag"),
         QStringLiteral("<path d='M3.5 12.5V4.5a1 1 0 0 1 1-1h8l8 8-9 9z'/><circle cx='8' cy='8' r='1.3'/>")},
        {QStringLiteral("schedule"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M12 7v5.5l3.5 2'/>")},
        {QStringLiteral("cloud_sync"),
         QStringLiteral("<path d='M7 18.5a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 9.5a4.5 4.5 0 0 1-.5 9'/><path "
                        "d='M9.5 14.5a2.7 2.7 0 0 1 4.8-1.2M14.5 16.5a2.7 2.7 0 0 1-4.8 1.2'/><path d='M14.5 "
                        "11.5v2h-2M9.5 19.5v-2h2'/>")},
        {QStringLiteral("cloud_upload"),
         QStringLiteral("<path d='M7 18.5a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 9.5a4.5 4.5 0 0 1-.5 9'/><path "
                        "d='M12 19.5v-7M9 15l3-3 3 3'/>")},
        {QStringLiteral("cloud_download"),
         QStringLiteral("<path d='M7 18.5a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 9.5a4.5 4.5 0 0 1-.5 9'/><path "
                        "d='M12 12v7.5M9 16.5l3 3 3-3'/>")},
        {QStringLiteral("upload"), QStringLiteral("<path d='M12 15.5V4M7.5 8.5L12 4l4.5 4.5'/><path d='M4.5 "
                                                  "15.5v3a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2v-3'/>")},
        {QStringLiteral("download"), QStringLiteral("<path d='M12 4v11.5M7.5 11L12 15.5 16.5 11'/><path "
                                                    "d='M4.5 15.5v3a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2v-3'/>")},
        {QStringLiteral("help"), QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M9.5 9.5a2.5 2.5 0 "
                                                "1 1 3.5 2.3c-.7.3-1 .9-1 1.6v.6'/><path d='M12 17v.1'/>")},
        {QStringLiteral("code"),
         QStringLiteral(
             "<path d='M8.5 7.5L4 12l4.5 4.5M15.5 7.5L20 12l-4.5 4.5'/><path d='M13.5 5l-3 14'/>")},
        {QStringLiteral("link"),
         QStringLiteral("<path d='M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1'/><path d='M14 10a4 4 0 "
                        "0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1'/>")},
        {QStringLiteral("key"),
         QStringLiteral(
             "<circle cx='8' cy='15' r='4'/><path d='M11 12l8.5-8.5M16.5 6.5l2.5 2.5M14.5 8.5l2 2'/>")},
        {QStringLiteral("person"),
         QStringLiteral("<circle cx='12' cy='8' r='4'/><path d='M4.5 20.5a7.5 7.5 0 0 1 15 0'/>")},
        {QStringLiteral("wifi_find"),
         QStringLiteral(
             "<path d='M2.5 9a14 14 0 0 1 19 0'/><path d='M5.5 12.3a9.5 9.5 0 0 1 10-1.8'/><path d='M8.7 "
             "15.5a5 5 0 0 1 3.3-1.3'/><circle cx='17' cy='16.5' r='2.8'/><path d='M19 18.5l2 2'/>")},
        {QStringLiteral("folder"),
         QStringLiteral(
             "<path d='M3.5 7a2 2 0 0 1 2-2h4l2 2.5h7a2 2 0 0 1 2 2V17a2 2 0 0 1-2 2h-13a2 2 0 0 1-2-2z'/>")},
        {QStringLiteral("folder_open"),
         QStringLiteral("<path d='M3.5 17V7a2 2 0 0 1 2-2h4l2 2.5h6a2 2 0 0 1 2 2V11'/><path d='M3.5 "
                        "17l2.6-6h15.4l-2.8 8H5.5a2 2 0 0 1-2-2z'/>")},
        {QStringLiteral("import_export"),
         QStringLiteral(
             "<path d='M8 20V5M4.5 8.5L8 5l3.5 3.5'/><path d='M16 4v15M12.5 15.5L16 19l3.5-3.5'/>")},
        {QStringLiteral("restore"),
         QStringLiteral(
             "<path d='M4 12a8 8 0 1 0 2.4-5.7'/><path d='M4 4.5v4h4'/><path d='M12 8v4.5l3 2'/>")},
        {QStringLiteral("storage"),
         QStringLiteral("<rect x='3.5' y='4.5' width='17' height='6' rx='1.5'/><rect x='3.5' y='13.5' "
                        "width='17' height='6' rx='1.5'/><path d='M7 7.5h.1M7 16.5h.1'/>")},
        {QStringLiteral("check_circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M8 12.3l2.7 2.7 5.3-5.5'/>")},
        {QStringLiteral("fingerprint"),
         QStringLiteral(
             "<path d='M6.5 6.5a7.5 7.5 0 0 1 13 5v1.5'/><path d='M4.5 10.5a7.5 7.5 0 0 0-.2 2.5'/>"
             "<path d='M8.5 18.5c.6-1.6 1-3.4 1-5.5a2.5 2.5 0 0 1 5 0c0 2.7-.5 5.2-1.5 7.5'/>"
             "<path d='M12 13c0 3.2-.7 6-2 8.5'/><path d='M17.5 16.5c-.2 1.5-.6 2.9-1.1 4'/>")},
        // Settings, logs and updates.
        {QStringLiteral("palette"),
         QStringLiteral(
             "<path d='M12 3a9 9 0 0 0 0 18c1.4 0 2-.9 2-1.8 0-1.3-1.2-1.7-1.2-2.9 0-1 .8-1.8 1.8-1.8H17a4 4 "
             "0 "
             "0 0 4-4C21 6.4 17 3 12 3z'/><circle cx='7.5' cy='11' r='.6'/><circle cx='10' cy='7' r='.6'/>"
             "<circle cx='15' cy='7.2' r='.6'/>")},
        {QStringLiteral("system_update"),
         QStringLiteral("<rect x='5.5' y='2.5' width='13' height='19' rx='3'/><path d='M12 7.5v7'/>"
                        "<path d='M9 11.5l3 3 3-3'/><path d='M10.5 18.5h3'/>")},
        {QStringLiteral("bug"),
         QStringLiteral(
             "<rect x='7.5' y='7.5' width='9' height='12' rx='4.5'/><path d='M9.5 7.5a2.5 2.5 0 0 1 5 0'/>"
             "<path d='M12 11v8.5M3.5 13.5h4M16.5 13.5h4M4.5 8.5l3 2M19.5 8.5l-3 2M4.5 19l3-2M19.5 "
             "19l-3-2'/>")},
        {QStringLiteral("download_done"),
         QStringLiteral("<path d='M6.5 11l4 4 8-8.5'/><path d='M4.5 19.5h15'/>")},
        {QStringLiteral("cancel"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M9 9l6 6M15 9l-6 6'/>")},
        {QStringLiteral("wifi_off"),
         QStringLiteral(
             "<path d='M2.5 9a14 14 0 0 1 5-3M21.5 9a14 14 0 0 0-8.7-3.5'/><path d='M5.5 12.5a9.5 9.5 0 0 1 "
             "3.5-2.1M18.5 12.5a9.5 9.5 0 0 0-2.5-1.6'/><path d='M9 16a4.5 4.5 0 0 1 6 0'/>"
             "<path d='M12 19.5v.1'/><path d='M3 3l18 18'/>")},
        {QStringLiteral("cloud_off"),
         QStringLiteral(
             "<path d='M7 18.5h10.5a3.5 3.5 0 0 0 1.2-6.8A6 6 0 0 0 8.8 7.3M5.6 8.7A5 5 0 0 0 7 18.5'/>"
             "<path d='M3 3l18 18'/>")},
        {QStringLiteral("refresh"),
         QStringLiteral("<path d='M19.5 12a7.5 7.5 0 1 1-2.2-5.3'/><path d='M19.5 4v4.5H15'/>")},
        {QStringLiteral("search"),
         QStringLiteral("<circle cx='10.5' cy='10.5' r='6.5'/><path d='M15.5 15.5l5 5'/>")},
        {QStringLiteral("search_off"),
         QStringLiteral(
             "<circle cx='10.5' cy='10.5' r='6.5'/><path d='M15.5 15.5l5 5'/><path d='M8 8l5 5M13 8l-5 "
             "5'/>")},
        {QStringLiteral("note"),
         QStringLiteral("<path d='M5.5 3.5h9l4 4v13h-13z'/><path d='M14.5 3.5v4h4'/><path d='M8.5 12.5h7M8.5 "
                        "16h5'/>")},
        {QStringLiteral("arrow_downward"), QStringLiteral("<path d='M12 4v15'/><path d='M6 13l6 6 6-6'/>")},
        {QStringLiteral("unfold"),
         QStringLiteral("<path d='M12 3.5v17'/><path d='M8 7.5l4-4 4 4'/><path d='M8 16.5l4 4 4-4'/>")},
        {QStringLiteral("export"),
         QStringLiteral(
             "<path d='M12 14.5v-11'/><path d='M7.5 8l4.5-4.5L16.5 8'/><path d='M4.5 13v6.5h15V13'/>")},
        // Authenticator page and add dialog.
        {QStringLiteral("add"), QStringLiteral("<path d='M12 5v14M5 12h14'/>")},
        {QStringLiteral("close"), QStringLiteral("<path d='M6 6l12 12M18 6L6 18'/>")},
        {QStringLiteral("copy"), QStringLiteral("<rect x='8.5' y='8.5' width='12' height='12' rx='2.5'/>"
                                                "<path d='M15.5 8.5V6a2.5 2.5 0 0 0-2.5-2.5H6A2.5 2.5 0 0 0 "
                                                "3.5 6v7A2.5 2.5 0 0 0 6 15.5h2.5'/>")},
        {QStringLiteral("delete"),
         QStringLiteral("<path d='M4 6.5h16'/><path d='M9.5 6.5V4.5h5v2'/>"
                        "<path d='M6 6.5l1 13a1.5 1.5 0 0 0 1.5 1.5h7a1.5 1.5 0 0 0 1.5-1.5l1-13'/>"
                        "<path d='M10 11v6M14 11v6'/>")},
        {QStringLiteral("edit"),
         QStringLiteral("<path d='M4 20h4L19 9a2.8 2.8 0 0 0-4-4L4 16z'/><path d='M13.5 6.5l4 4'/>")},
        {QStringLiteral("link"),
         QStringLiteral("<path d='M10 14a4 4 0 0 0 5.7 0l3.3-3.3a4 4 0 0 0-5.7-5.7L12 6.3'/>"
                        "<path d='M14 10a4 4 0 0 0-5.7 0L5 13.3a4 4 0 0 0 5.7 5.7L12 17.7'/>")},
        {QStringLiteral("upload"),
         QStringLiteral("<path d='M12 15.5V4'/><path d='M7.5 8.5L12 4l4.5 4.5'/>"
                        "<path d='M4 15v3a2.5 2.5 0 0 0 2.5 2.5h11A2.5 2.5 0 0 0 20 18v-3'/>")},
        {QStringLiteral("paste"),
         QStringLiteral("<rect x='5' y='4.5' width='14' height='16.5' rx='2.5'/>"
                        "<rect x='9' y='2.5' width='6' height='4' rx='1.2'/><path d='M9 12h6M9 16h4'/>")},
        {QStringLiteral("qr_code"),
         QStringLiteral("<rect x='3.5' y='3.5' width='7' height='7' rx='1'/><rect x='13.5' y='3.5' width='7' "
                        "height='7' rx='1'/><rect x='3.5' y='13.5' width='7' height='7' rx='1'/>"
                        "<path d='M14 14h2.5v2.5H14zM18 18h2.5v2.5H18zM14 19.5v1M20.5 14v1.5'/>")},
        {QStringLiteral("qr_scanner"),
         QStringLiteral(
             "<path d='M3.5 8V5.5a2 2 0 0 1 2-2H8M16 3.5h2.5a2 2 0 0 1 2 2V8M20.5 16v2.5a2 2 0 0 1-2 "
             "2H16M8 20.5H5.5a2 2 0 0 1-2-2V16'/><path d='M7 12h10'/>")},
        {QStringLiteral("business"),
         QStringLiteral("<path d='M3.5 20.5h17'/><rect x='5' y='4' width='9' height='16.5' rx='1'/>"
                        "<path d='M14 9.5h4a1 1 0 0 1 1 1v10'/><path d='M8 8h3M8 12h3M8 16h3'/>")},
        {QStringLiteral("person"),
         QStringLiteral("<circle cx='12' cy='8' r='4'/><path d='M4.5 20.5a7.5 7.5 0 0 1 15 0'/>")},
        {QStringLiteral("key"),
         QStringLiteral(
             "<circle cx='8' cy='14' r='4.5'/><path d='M11.2 10.8L20 2M16.5 5.5l2.5 2.5M14 8l2 2'/>")},
        {QStringLiteral("timer"),
         QStringLiteral(
             "<circle cx='12' cy='13.5' r='7.5'/><path d='M12 9.5v4l2.5 2'/><path d='M9.5 2.5h5'/>")},
        {QStringLiteral("numbers"),
         QStringLiteral("<path d='M9.5 3.5l-2 17M16.5 3.5l-2 17M4.5 8.5h16M3.5 15.5h16'/>")},
        // Passwords page.
        {QStringLiteral("title"), QStringLiteral("<path d='M5 5.5h14'/><path d='M12 5.5v13'/>")},
        {QStringLiteral("checklist"),
         QStringLiteral("<path d='M3.5 6.5l1.8 1.8 3.2-3.3'/><path d='M3.5 15.5l1.8 1.8 3.2-3.3'/><path "
                        "d='M12 7h8.5'/><path d='M12 16h8.5'/>")},
        {QStringLiteral("search"),
         QStringLiteral("<circle cx='10.5' cy='10.5' r='6.5'/><path d='M15.5 15.5l5 5'/>")},
        {QStringLiteral("sort"),
         QStringLiteral("<path d='M4 7h16'/><path d='M7 12h10'/><path d='M10 17h4'/>")},
        {QStringLiteral("folder"),
         QStringLiteral(
             "<path d='M3.5 7a2 2 0 0 1 2-2h4l2 2.5h7a2 2 0 0 1 2 2V17a2 2 0 0 1-2 2h-13a2 2 0 0 1-2-2z'/>")},
        {QStringLiteral("category"),
         QStringLiteral("<rect x='3.5' y='3.5' width='7' height='7' rx='1.5'/><rect x='13.5' y='3.5' "
                        "width='7' height='7' rx='3.5'/><rect x='3.5' y='13.5' width='7' height='7' "
                        "rx='1.5'/><rect x='13.5' y='13.5' width='7' height='7' rx='1.5'/>")},
        {QStringLiteral("language"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M3 12h18'/><path d='M12 3c2.5 2.5 3.5 5.5 "
                        "3.5 9s-1 6.5-3.5 9c-2.5-2.5-3.5-5.5-3.5-9S9.5 5.5 12 3z'/>")},
        {QStringLiteral("wifi"),
         QStringLiteral("<path d='M2.5 9a14 14 0 0 1 19 0'/><path d='M5.5 12.5a9.5 9.5 0 0 1 13 0'/><path "
                        "d='M8.5 16a5 5 0 0 1 7 0'/><path d='M12 19.5v.1'/>")},
        {QStringLiteral("notes"),
         QStringLiteral("<rect x='4.5' y='3.5' width='15' height='17' rx='2.5'/><path d='M8 8.5h8'/><path "
                        "d='M8 12h8'/><path d='M8 15.5h5'/>")},
        {QStringLiteral("refresh"),
         QStringLiteral("<path d='M19.5 12a7.5 7.5 0 1 1-2.2-5.3'/><path d='M19.5 4.5v4h-4'/>")},
        {QStringLiteral("apps"),
         QStringLiteral("<rect x='4' y='4' width='6' height='6' rx='1.5'/><rect x='14' y='4' width='6' "
                        "height='6' rx='1.5'/><rect x='4' y='14' width='6' height='6' rx='1.5'/><rect x='14' "
                        "y='14' width='6' height='6' rx='1.5'/>")},
        {QStringLiteral("credit_card"),
         QStringLiteral("<rect x='2.5' y='5' width='19' height='14' rx='2.5'/><path d='M2.5 10h19'/><path "
                        "d='M6.5 15h4'/>")},
        {QStringLiteral("email"),
         QStringLiteral("<rect x='3' y='5' width='18' height='14' rx='2.5'/><path d='M3.5 7l8.5 6 8.5-6'/>")},
        {QStringLiteral("storage"),
         QStringLiteral("<ellipse cx='12' cy='6' rx='7.5' ry='2.5'/><path d='M4.5 6v12c0 1.4 3.4 2.5 7.5 "
                        "2.5s7.5-1.1 7.5-2.5V6'/><path d='M4.5 12c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5'/>")},
        {QStringLiteral("dns"),
         QStringLiteral("<rect x='3.5' y='4' width='17' height='6.5' rx='2'/><rect x='3.5' y='13.5' "
                        "width='17' height='6.5' rx='2'/><path d='M7 7.2v.1'/><path d='M7 16.7v.1'/>")},
        {QStringLiteral("terminal"),
         QStringLiteral("<rect x='2.5' y='4' width='19' height='16' rx='2.5'/><path d='M6.5 9l3 3-3 "
                        "3'/><path d='M12 15.5h5'/>")},
        {QStringLiteral("verified_user"),
         QStringLiteral("<path d='M12 2.5l7.5 3v6c0 4.8-3.2 8.5-7.5 10-4.3-1.5-7.5-5.2-7.5-10v-6z'/><path "
                        "d='M8.5 12l2.5 2.5 4.5-5'/>")},
        {QStringLiteral("more_horiz"),
         QStringLiteral("<path d='M6 12h.1'/><path d='M12 12h.1'/><path d='M18 12h.1'/>")},
    };
    return table;
}

}  // namespace

bool Icons::has(const QString& name) {
    return paths().contains(name);
}

QPixmap Icons::pixmap(const QString& name, const QColor& color, int size, qreal dpr) {
    if (dpr <= 0) {
        dpr = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    }
    const QString svg =
        QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='%1' "
            "stroke-width='1.9' stroke-linecap='round' stroke-linejoin='round'>%2</svg>")
            .arg(color.name(QColor::HexRgb), paths().value(name));
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(0, 0, size * dpr, size * dpr));
    painter.end();
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QIcon Icons::icon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size), QIcon::Normal);
    QColor disabled = color;
    disabled.setAlphaF(0.4);
    icon.addPixmap(pixmap(name, disabled, size), QIcon::Disabled);
    return icon;
}

namespace {

// Re-tints its button's icon whenever the button is re-styled.
class IconBinding : public QObject {
public:
    IconBinding(QAbstractButton* button, QString name, std::function<QColor()> color, int size)
        : QObject(button), _button(button), _name(std::move(name)), _color(std::move(color)), _size(size) {
        button->installEventFilter(this);
        _apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
            _apply();
        }
        return false;
    }

private:
    void _apply() {
        const QColor color = _color();
        if (color != _applied) {
            _applied = color;
            _button->setIcon(Icons::icon(_name, color, _size));
        }
    }

    QAbstractButton* _button;
    QString _name;
    std::function<QColor()> _color;
    int _size;
    QColor _applied;
};

}  // namespace

void Icons::bind(QAbstractButton* button, const QString& name, std::function<QColor()> color, int size) {
    for (QObject* child : button->children()) {
        if (auto* old = dynamic_cast<IconBinding*>(child)) {
            delete old;
        }
    }
    new IconBinding(button, name, std::move(color), size);
}

}  // namespace qm
