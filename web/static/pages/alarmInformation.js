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
    // Alarms kept, as many as the service keeps (ServiceState::kMaxEvents): the newest.
    var kMaxAlarms = 2000;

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
        var alarm = view.selected !== null ? view.byId.get(view.selected) : undefined;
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

    // Rows are written again for other alarms instead of made anew: in a storm the rows that
    // drop off the bottom come back on top. Every row made and dropped grew the renderer by
    // about 20 kB until its garbage was collected, 100 MB and more in a minute of 100
    // alarms a second. Clicks reach the table's one listener (see mount).
    function newRow() {
        var tr = kv.el("tr");
        ["time", "", "", "", "desc", "status"].forEach(function (name) {
            tr.appendChild(kv.el("td", { className: name || undefined }, document.createTextNode("")));
        });
        tr.appendChild(kv.el("td", { className: "ops" }, [
            kv.el("button", { className: "btn small snapshotLink", text: kv.t("Snapshot") }),
            kv.el("button", { className: "btn small ackBtn", text: kv.t("Acknowledge") })
        ]));
        return tr;
    }

    function setText(cell, text) {
        if (cell.firstChild.nodeValue !== text)
            cell.firstChild.nodeValue = text;
    }

    function fillRow(tr, alarm) {
        tr.className = (alarm.acknowledged ? "acked" : "unacked") + (alarm.id === view.selected ? " selected" : "");
        tr.dataset.id = alarm.id;
        var cells = tr.cells;
        setText(cells[0], kv.formatTime(alarm.time));
        setText(cells[1], alarm.deviceName || "");
        setText(cells[2], alarm.channelName || "");
        setText(cells[3], typeText(alarm.eventType));
        setText(cells[4], kv.serviceText(alarm.description));
        setText(cells[5], kv.t(alarm.acknowledged ? "Acknowledged" : "Unacknowledged"));
        cells[6].firstChild.disabled = !alarm.snapshotPath;
        cells[6].lastChild.hidden = alarm.acknowledged;
        return tr;
    }

    // A row for the alarm: a spare one written again, or a new one.
    function alarmRow(alarm) {
        var tr = fillRow(view.spare.pop() || newRow(), alarm);
        view.rows.set(alarm.id, tr);
        return tr;
    }

    // The row leaves the table and waits to be written again.
    function dropRow(id) {
        var tr = view.rows.get(id);
        if (!tr)
            return;
        view.rows.delete(id);
        tr.remove();
        if (view.spare.length < kMaxRows)
            view.spare.push(tr);
    }

    function onTableClick(e) {
        if (!view)
            return;
        var tr = e.target.closest("tr[data-id]");
        var alarm = tr ? view.byId.get(tr.dataset.id) : undefined;
        if (!alarm)
            return;
        var button = e.target.closest("button");
        if (button && button.classList.contains("snapshotLink")) {
            select(alarm.id);
            showSnapshot(alarm);
        } else if (button && button.classList.contains("ackBtn")) {
            acknowledge([alarm.id]);
        } else {
            select(alarm.id);
        }
    }

    function shownByFilter(alarm) {
        return !view.onlyUnacked || !alarm.acknowledged;
    }

    function emptyRow() {
        return kv.el("tr", { className: "empty" }, kv.el("td", { colSpan: 7, text: kv.t("No alarms") }));
    }

    // The whole table again: after a load, a filter change or an acknowledgement.
    function renderList() {
        Array.from(view.rows.keys()).forEach(dropRow);
        var body = kv.clear(view.tbody);
        var rows = document.createDocumentFragment();
        var count = 0;
        for (var i = 0; i < view.alarms.length && count < kMaxRows; ++i) {
            var alarm = view.alarms[i];
            if (!shownByFilter(alarm))
                continue;
            rows.appendChild(alarmRow(alarm));
            ++count;
        }
        body.appendChild(rows);
        if (count === 0)
            body.appendChild(emptyRow());
        renderSummary();
    }

    // Pushed alarms: rows of the new ones on top, the oldest rows beyond kMaxRows off the
    // bottom, changed alarms' rows written again; the rest of the table stays as it is.
    function renderPushed(added, changed) {
        changed.forEach(function (alarm) {
            var tr = view.rows.get(alarm.id);
            if (tr)
                fillRow(tr, alarm);
        });
        // Rows for more alarms than are shown would only drop off again.
        added = added.filter(function (alarm) { return shownByFilter(alarm) && !view.rows.has(alarm.id); })
            .slice(0, kMaxRows);
        var top = document.createDocumentFragment();
        added.forEach(function (alarm) {
            top.appendChild(alarmRow(alarm));
        });
        if (top.firstChild) {
            var empty = view.tbody.querySelector("tr.empty");
            if (empty)
                empty.remove();
            view.tbody.insertBefore(top, view.tbody.firstChild);
        }
        while (view.rows.size > kMaxRows)
            dropRow(view.tbody.lastElementChild.dataset.id);
        renderSummary();
    }

    function render() {
        takePushed();
        view.fullRender = false;
        renderList();
        renderPreview();
    }

    // Once per frame, for every alarm pushed since the last one.
    function draw() {
        if (!view)
            return;
        var taken = takePushed();
        if (view.fullRender) {
            view.fullRender = false;
            renderList();
        } else {
            renderPushed(taken.added, taken.changed);
        }
        renderPreview();
    }

    function select(id) {
        var old = view.rows.get(view.selected);
        if (old)
            old.classList.remove("selected");
        view.selected = id;
        var tr = view.rows.get(id);
        if (tr)
            tr.classList.add("selected");
        renderPreview();
    }

    // ---- data ----

    // A pushed alarm waits for the next frame; the list and its index take it then.
    function addAlarm(alarm) {
        view.pushed.push(alarm);
        view.draw();
    }

    // Drops the oldest alarms beyond kMaxAlarms, from the index and the table too.
    function capAlarms() {
        if (view.alarms.length <= kMaxAlarms)
            return;
        view.alarms.splice(kMaxAlarms).forEach(function (alarm) {
            view.byId.delete(alarm.id);
            dropRow(alarm.id);
        });
    }

    // Moves the pushed alarms into the list (newest first) and its index: those not listed
    // yet, newest first, and the listed ones they change.
    function takePushed() {
        var pushed = view.pushed;
        view.pushed = [];
        var added = [];
        var changed = [];
        pushed.forEach(function (alarm) {
            var known = view.byId.get(alarm.id);
            if (!known) {
                view.byId.set(alarm.id, alarm);
                added.push(alarm);
                return;
            }
            // The same object stays in the list and the index; its members are the new ones.
            Object.keys(known).forEach(function (name) { delete known[name]; });
            Object.assign(known, alarm);
            if (view.onlyUnacked)
                view.fullRender = true; // it may have left or joined the filtered rows
            if (changed.indexOf(known) < 0)
                changed.push(known);
        });
        added.reverse();
        if (added.length)
            view.alarms = added.concat(view.alarms);
        capAlarms();
        return { added: added, changed: changed };
    }

    function markAcknowledged(ids) {
        takePushed();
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
            takePushed();
            var listed = (answer.events || []).map(readAlarm).filter(Boolean);
            var byId = new Map();
            listed.forEach(function (a) { byId.set(a.id, a); });
            // Alarms that arrived while the list was loading stay on top.
            var pushed = view.alarms.filter(function (a) { return !byId.has(a.id); });
            pushed.forEach(function (a) { byId.set(a.id, a); });
            view.alarms = pushed.concat(listed);
            view.byId = byId;
            capAlarms();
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
            view = {
                root: root, alarms: [], byId: new Map(), rows: new Map(), spare: [], pushed: [], fullRender: false,
                selected: null, onlyUnacked: false, previewUrl: null, previewKey: null
            };
            view.draw = kv.perFrame(draw);
            var bar = kv.el("div", { className: "toolbar" });
            view.summary = kv.el("span", { className: "summary" });
            view.ackAllBtn = kv.el("button", {
                className: "btn primary ackAllBtn", text: kv.t("Acknowledge all"),
                on: { click: function () { acknowledge(null); } }
            });
            var only = kv.el("input", {
                type: "checkbox", className: "onlyUnacked",
                on: { change: function () { view.onlyUnacked = only.checked; render(); } }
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
            view.tbody = kv.el("tbody", { on: { click: onTableClick } });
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
            if (view)
                view.draw.cancel();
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
