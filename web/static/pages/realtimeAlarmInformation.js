// Real-time alarm information: the compact list of the small alarm panel above the client's
// bottom bar (about 400 x 250). Newest alarms first, a badge with the number of
// unacknowledged alarms; each new alarm lights the bottom bar's alarm button ("alarm"
// action), plays the configured alarm sound and, when pop-ups are on, prompts the user.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "Real-time alarms": "实时报警",
        "Acknowledge all": "全部确认",
        "Snapshot": "抓图",
        "No alarms": "暂无报警",
        "Unacknowledged alarms": "未确认报警",
        "Motion detection": "移动侦测",
        "Video loss": "视频丢失",
        "Alarm (%1)": "报警 (%1)",
        "%1 %2: %3 at %4": "%1 %2：%4 %3"
    });
    kv.addTexts("de", {
        "Real-time alarms": "Echtzeit-Alarme",
        "Acknowledge all": "Alle bestätigen",
        "Snapshot": "Schnappschuss",
        "No alarms": "Keine Alarme",
        "Unacknowledged alarms": "Unbestätigte Alarme",
        "Motion detection": "Bewegungserkennung",
        "Video loss": "Videoverlust",
        "Alarm (%1)": "Alarm (%1)",
        "%1 %2: %3 at %4": "%1 %2: %3 am %4"
    });

    var kMaxItems = 100;
    var kConfigAgeMs = 10000; // the alarm settings are read again when older than this

    var view = null;
    // Prompt state lasts for the page's life: "Close prompt" stops the prompts until the
    // client loads the page again. Every alarm goes to the client, also while its prompt is
    // open: the client shows one prompt for all of them with their count, and answers each
    // call with that prompt's answer.
    var prompt = { off: false };

    var typeText = kv.eventTypeText;

    var timeOfDay = kv.formatClock;

    function ensureStyle() {
        // The panel is small and has its own close buttons over the top-right corner: the
        // shell's bars and the view title give way to the list while this view is shown.
        kv.addStyle("style-realtimeAlarmInformation", [
            "body.kvCompact>header.bar,body.kvCompact>footer.bar{display:none}",
            "body.kvCompact>#view{padding:0;overflow:hidden}",
            "#view-realtimeAlarmInformation{display:flex;flex-direction:column;height:100%;margin:0}",
            "#view-realtimeAlarmInformation>h2.pageTitle{display:none}",
            "#view-realtimeAlarmInformation .rtHead{display:flex;align-items:center;gap:8px;",
            "height:38px;flex:none;padding:0 76px 0 12px;background:var(--panel)}",
            "#view-realtimeAlarmInformation .rtTitle{font-weight:600;white-space:nowrap;overflow:hidden;",
            "text-overflow:ellipsis}",
            "#view-realtimeAlarmInformation .rtBadge{min-width:20px;padding:0 6px;border-radius:10px;",
            "text-align:center;background:var(--alarm);color:#fff;font-size:12px;line-height:18px}",
            "#view-realtimeAlarmInformation .rtBadge.zero{background:var(--border);color:var(--muted)}",
            "#view-realtimeAlarmInformation .rtHead .spacer{flex:1}",
            "#view-realtimeAlarmInformation .rtHead button{padding:2px 8px;font-size:12px}",
            "#view-realtimeAlarmInformation ul.rtList{flex:1;margin:0;padding:0;list-style:none;",
            "overflow-y:auto;min-height:0}",
            "#view-realtimeAlarmInformation li{display:grid;grid-template-columns:max-content 1fr auto;gap:2px 8px;",
            "padding:5px 12px;border-bottom:1px solid var(--border);font-size:12px}",
            "#view-realtimeAlarmInformation li.unacked{box-shadow:inset 3px 0 0 var(--alarm)}",
            "#view-realtimeAlarmInformation li.fresh{background:var(--panel2)}",
            "#view-realtimeAlarmInformation li .where,#view-realtimeAlarmInformation li .what{overflow:hidden;",
            "white-space:nowrap;text-overflow:ellipsis}",
            "#view-realtimeAlarmInformation li .when,#view-realtimeAlarmInformation li .what{",
            "color:var(--muted)}",
            "#view-realtimeAlarmInformation li .what{grid-column:2/4}",
            // The time as the language writes it ("09:42:28 PM", "21:42:28"), same width in every row.
            "#view-realtimeAlarmInformation li .when{white-space:nowrap;font-variant-numeric:tabular-nums}",
            "#view-realtimeAlarmInformation li button{grid-row:1;grid-column:3;padding:0 6px;font-size:12px}",
            "#view-realtimeAlarmInformation li.empty{display:block;text-align:center;color:var(--muted)}"
        ]);
    }

    var readAlarm = kv.readAlarm;

    // The text of the alarm prompt box, wholly in the page's language: the service's own
    // description ("Motion detected") translated, else the event type, and the time as the
    // language writes it. The device is named once: a channel whose name starts with its
    // device's name ("Device 09 CH2") stands for both.
    function promptText(alarm) {
        var device = String(alarm.deviceName || "");
        var channel = String(alarm.channelName || "");
        if (device && channel.indexOf(device) === 0)
            device = "";
        var what = alarm.description ? kv.serviceText(alarm.description) : typeText(alarm.eventType);
        return kv.tf("%1 %2: %3 at %4", device, channel, what, kv.formatTime(alarm.time)).trim();
    }

    // ---- rendering ----

    function renderBadge() {
        var count = view.unacked;
        view.badge.textContent = String(count);
        view.badge.className = "rtBadge" + (count === 0 ? " zero" : "");
        view.ackAllBtn.disabled = count === 0;
    }

    // Items are written again for other alarms instead of made anew: in a storm the items
    // that drop off the bottom come back on top, so the list makes no garbage of elements.
    // Clicks reach the list's one listener (see mount).
    function newItem() {
        return kv.el("li", null, [
            kv.el("span", { className: "when" }, document.createTextNode("")),
            kv.el("span", { className: "where" }, document.createTextNode("")),
            kv.el("button", { className: "btn small", text: kv.t("Snapshot") }),
            kv.el("span", { className: "what" }, document.createTextNode(""))
        ]);
    }

    function setText(node, text) {
        if (node.firstChild.nodeValue !== text)
            node.firstChild.nodeValue = text;
    }

    function item(alarm) {
        var li = view.spare.pop() || newItem();
        li.className = (alarm.acknowledged ? "acked" : "unacked") + (view.fresh[alarm.id] ? " fresh" : "");
        li.dataset.id = alarm.id;
        li.title = promptText(alarm);
        var parts = li.children;
        setText(parts[0], timeOfDay(alarm.time));
        setText(parts[1], (alarm.deviceName || "") + " / " + (alarm.channelName || ""));
        parts[2].hidden = !(alarm.snapshotPath && kv.bridge());
        setText(parts[3],
            typeText(alarm.eventType) + (alarm.description ? " \u00b7 " + kv.serviceText(alarm.description) : ""));
        view.items.set(alarm.id, li);
        return li;
    }

    function dropItem(li, id) {
        view.items.delete(id);
        li.remove();
        if (view.spare.length < kMaxItems)
            view.spare.push(li);
    }

    function onListClick(e) {
        var li = view && e.target.closest("button") ? e.target.closest("li[data-id]") : null;
        var alarm = li ? view.byId.get(li.dataset.id) : undefined;
        if (alarm && alarm.snapshotPath)
            kv.call("ShowPicture", alarm.snapshotPath).catch(function () {});
    }

    // The whole list again: after a load or an acknowledgement.
    function render() {
        view.items.forEach(dropItem);
        var list = kv.clear(view.list);
        var items = document.createDocumentFragment();
        view.alarms.forEach(function (alarm) { items.appendChild(item(alarm)); });
        list.appendChild(items);
        if (view.alarms.length === 0)
            list.appendChild(kv.el("li", { className: "empty", text: kv.t("No alarms") }));
        renderBadge();
    }

    // Once per frame for the alarms pushed since the last one: their items on top, the
    // items of alarms beyond kMaxItems gone; the other items stay as they are.
    function draw() {
        if (!view)
            return;
        var top = document.createDocumentFragment();
        for (var i = 0; i < view.alarms.length && !view.items.has(view.alarms[i].id); ++i)
            top.appendChild(item(view.alarms[i]));
        if (top.firstChild) {
            var empty = view.list.querySelector("li.empty");
            if (empty)
                empty.remove();
            view.list.insertBefore(top, view.list.firstChild);
        }
        view.items.forEach(function (li, id) {
            if (!view.byId.has(id))
                dropItem(li, id);
        });
        renderBadge();
    }

    // ---- reactions to a new alarm ----

    function withConfig(then) {
        if (view.config && Date.now() - view.configAt < kConfigAgeMs) {
            then(view.config);
            return;
        }
        // One reading at a time: alarms that come meanwhile wait for it in the order they
        // came, so that the client's prompt ends on the newest.
        var current = view;
        current.configWaiting = current.configWaiting || [];
        current.configWaiting.push(then);
        if (current.configWaiting.length > 1)
            return;
        kv.api("GET", "/api/alarmconfig").then(function (answer) {
            var waiting = current.configWaiting;
            current.configWaiting = [];
            if (view !== current)
                return;
            view.config = answer.config || {};
            view.configAt = Date.now();
            waiting.forEach(function (next) { next(view.config); });
        }, function () {
            current.configWaiting = [];
        });
    }

    function announce(alarm) {
        kv.host({ action: "alarm" });
        withConfig(function (config) {
            if (config.soundEnabled && config.soundFile)
                kv.call("PlaySoundFile", config.soundFile).catch(function () {});
            if (!config.popupEnabled || prompt.off || !kv.bridge())
                return;
            // true: "Prompt later" (keep prompting); false: "Close prompt" or closed.
            kv.call("ShowDevAlarmTips", promptText(alarm)).then(function (later) {
                if (later !== true)
                    prompt.off = true;
            }, function () {});
        });
    }

    function setAlarms(list) {
        view.alarms = list.slice(0, kMaxItems);
        view.byId = new Map();
        view.alarms.forEach(function (a) { view.byId.set(a.id, a); });
    }

    // Every new alarm is announced at once; the list shows it at the next frame.
    function addAlarm(alarm) {
        if (view.byId.has(alarm.id))
            return;
        view.alarms.unshift(alarm);
        view.byId.set(alarm.id, alarm);
        if (!alarm.acknowledged)
            view.unacked += 1;
        if (view.alarms.length > kMaxItems)
            view.alarms.splice(kMaxItems).forEach(function (a) { view.byId.delete(a.id); });
        view.fresh[alarm.id] = true;
        var current = view;
        setTimeout(function () {
            delete current.fresh[alarm.id];
            var li = current.items.get(alarm.id);
            if (li)
                li.classList.remove("fresh");
        }, 5000);
        view.draw();
        announce(alarm);
    }

    // ---- data ----

    function load() {
        view.root.setAttribute("aria-busy", "true");
        kv.api("GET", "/api/events").then(function (answer) {
            if (!view)
                return;
            view.root.setAttribute("aria-busy", "false");
            var listed = (answer.events || []).map(readAlarm).filter(Boolean);
            var ids = new Set(listed.map(function (a) { return a.id; }));
            // Pushed alarms (newest first) not listed yet stay on top.
            listed = view.alarms.filter(function (a) { return !ids.has(a.id); }).concat(listed);
            // The badge counts every unacknowledged alarm, the list shows the newest ones.
            view.unacked = listed.filter(function (a) { return !a.acknowledged; }).length;
            setAlarms(listed);
            render();
        }, function () {
            if (view)
                view.root.setAttribute("aria-busy", "false");
        });
    }

    function acknowledgeAll() {
        kv.api("POST", "/api/events/ack", { all: true }).then(function () {
            if (!view)
                return;
            view.alarms.forEach(function (a) { a.acknowledged = true; });
            view.unacked = 0;
            render();
        }, kv.failed);
    }

    // The panel stays loaded while hidden; the list is read again whenever it is shown,
    // so acknowledgements made elsewhere are seen without polling.
    function onVisibility() {
        if (view && document.visibilityState === "visible") {
            view.config = null;
            load();
        }
    }

    kv.registerView("/realtimeAlarmInformation", {
        title: "Real-time Alarm Information",
        mount: function (root) {
            ensureStyle();
            document.body.classList.add("kvCompact");
            view = {
                root: root, alarms: [], byId: new Map(), items: new Map(), spare: [], unacked: 0, fresh: {}, config: null,
                configAt: 0
            };
            view.draw = kv.perFrame(draw);
            view.badge = kv.el("span",
                { className: "rtBadge zero", title: kv.t("Unacknowledged alarms"), text: "0" });
            view.ackAllBtn = kv.el("button", {
                className: "btn small ackAllBtn", text: kv.t("Acknowledge all"), on: { click: acknowledgeAll }
            });
            root.appendChild(kv.el("div", { className: "rtHead" }, [
                kv.el("span", { className: "rtTitle", text: kv.t("Real-time alarms") }), view.badge,
                kv.el("span", { className: "spacer" }), view.ackAllBtn
            ]));
            view.list = kv.el("ul", { className: "rtList", on: { click: onListClick } });
            root.appendChild(view.list);
            render();
            load();
            kv.bridgeReady().then(function () {
                if (view)
                    render();
            });
            document.addEventListener("visibilitychange", onVisibility);
        },
        unmount: function () {
            document.removeEventListener("visibilitychange", onVisibility);
            document.body.classList.remove("kvCompact");
            if (view)
                view.draw.cancel();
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
