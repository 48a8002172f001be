// Alarm information: the service's alarms, newest first. New alarms arrive as the
// "vms.notify.alarm" notification (emitDataCacheNotify); the user acknowledges one alarm
// or all of them, and opens an alarm's snapshot.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "Time": "时间",
        "Device": "设备",
        "Channel": "通道",
        "Type": "类型",
        "Description": "描述",
        "Status": "状态",
        "Operation": "操作",
        "Snapshot": "抓图",
        "Acknowledge": "确认",
        "Acknowledge all": "全部确认",
        "Acknowledged": "已确认",
        "Unacknowledged": "未确认",
        "Unacknowledged: %1": "未确认：%1",
        "Alarms: %1": "报警：%1",
        "Only unacknowledged": "仅显示未确认",
        "Picture files": "图片文件",
        "Show picture": "查看图片",
        "No alarms": "暂无报警",
        "No snapshot": "无抓图",
        "Select an alarm to see its snapshot.": "选择一条报警以查看抓图。",
        "Motion detection": "移动侦测",
        "Video loss": "视频丢失",
        "Alarm (%1)": "报警 (%1)",
        "%1 alarms acknowledged": "已确认 %1 条报警",
        "The picture viewer is available in the client only.": "图片查看器仅在客户端中可用。"
    });
    kv.addTexts("en", {
        "%1 alarms acknowledged": ["%1 alarm acknowledged", "%1 alarms acknowledged"]
    });
    kv.addTexts("de", {
        "Time": "Zeit",
        "Device": "Gerät",
        "Channel": "Kanal",
        "Type": "Typ",
        "Description": "Beschreibung",
        "Status": "Status",
        "Operation": "Aktion",
        "Snapshot": "Schnappschuss",
        "Acknowledge": "Bestätigen",
        "Acknowledge all": "Alle bestätigen",
        "Acknowledged": "Bestätigt",
        "Unacknowledged": "Unbestätigt",
        "Unacknowledged: %1": "Unbestätigt: %1",
        "Alarms: %1": "Alarme: %1",
        "Only unacknowledged": "Nur unbestätigte",
        "Picture files": "Bilddateien",
        "Show picture": "Bild anzeigen",
        "No alarms": "Keine Alarme",
        "No snapshot": "Kein Schnappschuss",
        "Select an alarm to see its snapshot.": "Einen Alarm wählen, um seinen Schnappschuss zu sehen.",
        "Motion detection": "Bewegungserkennung",
        "Video loss": "Videoverlust",
        "Alarm (%1)": "Alarm (%1)",
        "%1 alarms acknowledged": ["%1 Alarm bestätigt", "%1 Alarme bestätigt"],
        "The picture viewer is available in the client only.": "Die Bildanzeige ist nur im Client verfügbar."
    });

    var kMaxRows = 500; // rows shown; the service keeps more
    // Pushed alarms are drawn together at most this often: a storm of alarms rebuilds the
    // rows a few times a second instead of once for every alarm.
    var kPushRenderMs = 100;

    var view = null; // the mounted view's state

    var typeText = kv.eventTypeText;

    function ensureStyle() {
        kv.addStyle("style-alarmInformation", [
            "#view-alarmInformation .alarmPreview img{display:block;width:100%;min-height:60px;",
            "border-radius:2px;background:#000}",
            "#view-alarmInformation .alarmPreview p{margin:6px 0;color:var(--muted);word-break:break-all}",
            "#view-alarmInformation tr.unacked td:first-child{box-shadow:inset 3px 0 0 var(--alarm)}",
            "#view-alarmInformation tr.unacked td.status{color:var(--alarm)}",
            "#view-alarmInformation tr.acked td.status{color:var(--faint)}",
            "#view-alarmInformation table.grid td{white-space:normal}",
            "#view-alarmInformation table.grid td.time,",
            "#view-alarmInformation table.grid td.ops{white-space:nowrap}",
            "#view-alarmInformation .summary span+span{margin-left:16px}",
            "#view-alarmInformation td.ops .btn+.btn{margin-left:4px}"
        ]);
    }

    // ---- pure helpers ----

    var readAlarm = kv.readAlarm;

    function unackedCount(alarms) {
        return alarms.filter(function (a) { return !a.acknowledged; }).length;
    }

    // ---- snapshot ----

    function showSnapshot(alarm) {
        if (!alarm.snapshotPath)
            return;
        kv.call("ShowPicture", alarm.snapshotPath).catch(function () {
            kv.toast(kv.t("The picture viewer is available in the client only."));
        });
    }

    // Snapshots need the session; an <img> would only carry the cookie, so the picture is
    // fetched with the token and shown from a blob.
    function loadSnapshot(img, alarm) {
        kv.token().then(function (token) {
            var headers = token ? { "Authorization": "Bearer " + token } : {};
            return fetch("/api/events/" + encodeURIComponent(alarm.id) + "/snapshot",
                { headers: headers, credentials: "same-origin" });
        }).then(function (response) {
            return response.ok ? response.blob() : Promise.reject(response.status);
        }).then(function (blob) {
            if (!view || !img.isConnected)
                return;
            if (view.previewUrl)
                URL.revokeObjectURL(view.previewUrl);
            view.previewUrl = URL.createObjectURL(blob);
            img.src = view.previewUrl;
        }).catch(function () {
            img.alt = kv.t("No snapshot");
        });
    }

    // ---- rendering ----

    function renderSummary() {
        kv.append(kv.clear(view.summary), [
            kv.el("span", { text: kv.tf("Alarms: %1", view.alarms.length) }),
            kv.el("span", { text: kv.tf("Unacknowledged: %1", unackedCount(view.alarms)) })
        ]);
        view.ackAllBtn.disabled = unackedCount(view.alarms) === 0;
    }

    function renderPreview() {
        var alarm = view.alarms.filter(function (a) { return a.id === view.selected; })[0];
        // Redrawn (and the picture fetched) only when the selected alarm or its state changes.
        var key = alarm ? alarm.id + (alarm.acknowledged ? ":acked" : ":new") : "";
        if (key === view.previewKey && view.preview.firstChild)
            return;
        view.previewKey = key;
        var box = kv.clear(view.preview);
        if (!alarm) {
            box.appendChild(kv.el("p", { text: kv.t("Select an alarm to see its snapshot.") }));
            return;
        }
        var img = kv.el("img", { className: "snapshot", alt: kv.t("Snapshot") });
        box.appendChild(img);
        loadSnapshot(img, alarm);
        box.appendChild(kv.el("p", { text: kv.formatTime(alarm.time) + "  " + typeText(alarm.eventType) }));
        box.appendChild(kv.el("p", { text: (alarm.deviceName || "") + " / " + (alarm.channelName || "") }));
        box.appendChild(kv.el("p", { text: kv.serviceText(alarm.description) }));
        var row = kv.el("div", { className: "toolbar" });
        row.appendChild(kv.el("button", {
            className: "btn", text: kv.t("Show picture"), disabled: !alarm.snapshotPath,
            on: { click: function () { showSnapshot(alarm); } }
        }));
        if (!alarm.acknowledged) {
            row.appendChild(kv.el("button", {
                className: "btn", text: kv.t("Acknowledge"),
                on: { click: function () { acknowledge([alarm.id]); } }
            }));
        }
        box.appendChild(row);
    }

    function alarmRow(alarm) {
        var tr = kv.el("tr", {
            className: (alarm.acknowledged ? "acked" : "unacked") + (alarm.id === view.selected ? " selected" : ""),
            dataset: { id: alarm.id },
            on: { click: function () { select(alarm.id); } }
        });
        tr.appendChild(kv.el("td", { className: "time", text: kv.formatTime(alarm.time) }));
        tr.appendChild(kv.el("td", { text: alarm.deviceName || "" }));
        tr.appendChild(kv.el("td", { text: alarm.channelName || "" }));
        tr.appendChild(kv.el("td", { text: typeText(alarm.eventType) }));
        tr.appendChild(kv.el("td", { className: "desc", text: kv.serviceText(alarm.description) }));
        tr.appendChild(kv.el("td", {
            className: "status", text: kv.t(alarm.acknowledged ? "Acknowledged" : "Unacknowledged")
        }));
        var ops = kv.el("td", { className: "ops" });
        ops.appendChild(kv.el("button", {
            className: "btn small snapshotLink", text: kv.t("Snapshot"), disabled: !alarm.snapshotPath,
            on: {
                click: function (e) {
                    e.stopPropagation();
                    select(alarm.id);
                    showSnapshot(alarm);
                }
            }
        }));
        if (!alarm.acknowledged) {
            ops.appendChild(kv.el("button", {
                className: "btn small ackBtn", text: kv.t("Acknowledge"),
                on: {
                    click: function (e) {
                        e.stopPropagation();
                        acknowledge([alarm.id]);
                    }
                }
            }));
        }
        tr.appendChild(ops);
        return tr;
    }

    function renderList() {
        var body = kv.clear(view.tbody);
        var shown = view.alarms.filter(function (a) { return !view.onlyUnacked || !a.acknowledged; });
        shown.slice(0, kMaxRows).forEach(function (alarm) { body.appendChild(alarmRow(alarm)); });
        if (shown.length === 0)
            body.appendChild(kv.el("tr", { className: "empty" },
                kv.el("td", { colSpan: 7, text: kv.t("No alarms") })));
        renderSummary();
    }

    function render() {
        renderList();
        renderPreview();
    }

    function renderSoon() {
        if (view.renderTimer)
            return;
        view.renderTimer = setTimeout(function () {
            if (!view)
                return;
            view.renderTimer = null;
            render();
        }, kPushRenderMs);
    }

    function select(id) {
        view.selected = id;
        render();
    }

    // ---- data ----

    function addAlarm(alarm) {
        for (var i = 0; i < view.alarms.length; ++i) {
            if (view.alarms[i].id === alarm.id) {
                view.alarms[i] = alarm;
                renderSoon();
                return;
            }
        }
        view.alarms.unshift(alarm);
        renderSoon();
    }

    function markAcknowledged(ids) {
        view.alarms.forEach(function (a) {
            if (!ids || ids.indexOf(a.id) >= 0)
                a.acknowledged = true;
        });
        render();
    }

    function acknowledge(ids) {
        var body = ids ? { ids: ids.map(Number) } : { all: true };
        kv.api("POST", "/api/events/ack", body).then(function (answer) {
            if (!view)
                return;
            markAcknowledged(ids);
            kv.toast(kv.tn("%1 alarms acknowledged", answer.acknowledged !== undefined ? answer.acknowledged : 0));
        }, kv.failed);
    }

    function load() {
        view.root.setAttribute("aria-busy", "true");
        kv.api("GET", "/api/events").then(function (answer) {
            if (!view)
                return;
            view.root.setAttribute("aria-busy", "false");
            var pushed = view.alarms; // alarms that arrived while the list was loading
            view.alarms = (answer.events || []).map(readAlarm).filter(Boolean);
            pushed.reverse().forEach(function (a) {
                if (!view.alarms.some(function (b) { return b.id === a.id; }))
                    view.alarms.unshift(a);
            });
            render();
        }, function (error) {
            if (!view)
                return;
            view.root.setAttribute("aria-busy", "false");
            kv.failed(error);
        });
    }

    function openPictureFiles() {
        kv.host({
            action: "openUrl", type: 2, url: location.origin + "/web/static/#/pictureFileManage",
            width: 1100, height: 730, autoClose: 0, title: "pictureFileManage"
        });
    }

    kv.registerView("/alarmInformation", {
        title: "Alarm Information",
        mount: function (root) {
            ensureStyle();
            view = { root: root, alarms: [], selected: null, onlyUnacked: false, previewUrl: null, previewKey: null };
            var bar = kv.el("div", { className: "toolbar" });
            view.summary = kv.el("span", { className: "summary" });
            view.ackAllBtn = kv.el("button", {
                className: "btn primary ackAllBtn", text: kv.t("Acknowledge all"),
                on: { click: function () { acknowledge(null); } }
            });
            var only = kv.el("input", {
                type: "checkbox", className: "onlyUnacked",
                on: { change: function () { view.onlyUnacked = only.checked; renderList(); } }
            });
            bar.appendChild(view.summary);
            bar.appendChild(kv.el("span", { className: "spacer" }));
            bar.appendChild(kv.el("label", { className: "check" }, [only, kv.t("Only unacknowledged")]));
            bar.appendChild(kv.el("button", { className: "btn", text: kv.t("Refresh"), on: { click: load } }));
            var filesBtn = kv.el("button", {
                className: "btn", text: kv.t("Picture files"), disabled: !kv.bridge(),
                on: { click: openPictureFiles }
            });
            bar.appendChild(filesBtn);
            bar.appendChild(view.ackAllBtn);
            root.appendChild(bar);

            var table = kv.el("table", { className: "grid alarmTable" });
            var head = kv.el("tr");
            ["Time", "Device", "Channel", "Type", "Description", "Status", "Operation"].forEach(function (h) {
                head.appendChild(kv.el("th", { text: kv.t(h) }));
            });
            table.appendChild(kv.el("thead", null, head));
            view.tbody = kv.el("tbody");
            table.appendChild(view.tbody);
            view.preview = kv.el("aside", { className: "side panel alarmPreview" });
            root.appendChild(kv.el("div", { className: "split" },
                [kv.el("div", { className: "main" }, table), view.preview]));
            render();
            load();
            kv.bridgeReady().then(function (bridge) {
                filesBtn.disabled = !bridge;
            });
        },
        unmount: function () {
            if (view && view.renderTimer)
                clearTimeout(view.renderTimer);
            if (view && view.previewUrl)
                URL.revokeObjectURL(view.previewUrl);
            view = null;
        },
        onDataCache: function (key, value) {
            if (key !== "vms.notify.alarm" || !view)
                return;
            var alarm = readAlarm(value);
            if (alarm)
                addAlarm(alarm);
        }
    });
})();
