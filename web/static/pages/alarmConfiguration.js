// Alarm configuration: how the client announces alarms (sound, pop-up prompt, recording
// length) and which channels raise motion and video loss alarms. The form is kept by the
// service (/api/alarmconfig); the sound is chosen with BrowseFile and tried with
// PlaySoundFile.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "Alarm prompt": "报警提示",
        "Alarm sound": "报警声音",
        "Play a sound on alarms": "报警时播放声音",
        "Sound file": "声音文件",
        "Browse...": "浏览...",
        "Test": "试听",
        "Alarm pop-up": "报警弹窗",
        "Prompt on alarms": "报警时弹出提示",
        "Alarm recording (seconds)": "报警录像时长（秒）",
        "Channels": "通道",
        "Search channel": "搜索通道",
        "Device": "设备",
        "Channel": "通道",
        "Motion detection": "移动侦测",
        "Video loss": "视频丢失",
        "No channels": "暂无通道",
        "Saved successfully": "保存成功",
        "Unsaved changes": "有未保存的更改",
        "The alarm recording length must be a whole number from 0 to 300.":
            "报警录像时长必须为 0 到 300 的整数。",
        "Choose a sound file first": "请先选择声音文件",
        "Available in the client only.": "仅在客户端中可用。"
    });
    kv.addTexts("de", {
        "Alarm prompt": "Alarmhinweis",
        "Alarm sound": "Alarmton",
        "Play a sound on alarms": "Bei Alarmen einen Ton abspielen",
        "Sound file": "Tondatei",
        "Browse...": "Durchsuchen...",
        "Test": "Anhören",
        "Alarm pop-up": "Alarmfenster",
        "Prompt on alarms": "Bei Alarmen einen Hinweis zeigen",
        "Alarm recording (seconds)": "Alarmaufnahme (Sekunden)",
        "Channels": "Kanäle",
        "Search channel": "Kanal suchen",
        "Device": "Gerät",
        "Channel": "Kanal",
        "Motion detection": "Bewegungserkennung",
        "Video loss": "Videoverlust",
        "No channels": "Keine Kanäle",
        "Saved successfully": "Erfolgreich gespeichert",
        "Unsaved changes": "Nicht gespeicherte Änderungen",
        "The alarm recording length must be a whole number from 0 to 300.":
            "Die Dauer der Alarmaufnahme muss eine ganze Zahl von 0 bis 300 sein.",
        "Choose a sound file first": "Bitte zuerst eine Tondatei wählen",
        "Available in the client only.": "Nur im Client verfügbar."
    });

    var kMaxRecordSeconds = 300;
    var kRight = 7; // alarm configuration
    var view = null;

    function ensureStyle() {
        kv.addStyle("style-alarmConfiguration", [
            "#view-alarmConfiguration .soundRow{display:flex;gap:6px;min-width:0}",
            "#view-alarmConfiguration .soundRow input{flex:1;min-width:0}",
            "#view-alarmConfiguration .panel h3{margin:0 0 10px;font-size:14px;font-weight:500}",
            "#view-alarmConfiguration .channels{display:flex;flex-direction:column;flex:1;min-height:160px}",
            "#view-alarmConfiguration td.flag,#view-alarmConfiguration th.flag{width:130px;text-align:center}",
            "#view-alarmConfiguration .dirty{color:var(--alarm)}",
            "@media (max-width:560px){#view-alarmConfiguration .form{grid-template-columns:1fr}}"
        ]);
    }

    // The record length typed by the user; null unless a whole number in range.
    function recordSecondsOf(text) {
        var trimmed = String(text).trim();
        if (!/^\d+$/.test(trimmed))
            return null;
        var value = Number(trimmed);
        return value <= kMaxRecordSeconds ? value : null;
    }

    // ---- form <-> configuration ----

    function fill(config) {
        view.config = config;
        view.soundEnabled.checked = config.soundEnabled === true;
        view.soundFile.value = config.soundFile || "";
        view.popupEnabled.checked = config.popupEnabled === true;
        view.recordSeconds.value = String(config.recordSeconds !== undefined ? config.recordSeconds : 0);
        view.flags = {};
        (config.channels || []).forEach(function (c) {
            view.flags[c.channelId] = { motion: c.motion === true, videoLoss: c.videoLoss === true };
        });
        setDirty(false);
        renderChannels();
    }

    // The members that differ from the stored configuration, channels by channelId.
    function changes(recordSeconds) {
        var config = view.config || {};
        var body = {};
        if (view.soundEnabled.checked !== config.soundEnabled)
            body.soundEnabled = view.soundEnabled.checked;
        if (view.soundFile.value !== (config.soundFile || ""))
            body.soundFile = view.soundFile.value;
        if (view.popupEnabled.checked !== config.popupEnabled)
            body.popupEnabled = view.popupEnabled.checked;
        if (recordSeconds !== config.recordSeconds)
            body.recordSeconds = recordSeconds;
        var channels = [];
        (config.channels || []).forEach(function (c) {
            var f = view.flags[c.channelId];
            if (f && (f.motion !== c.motion || f.videoLoss !== c.videoLoss))
                channels.push({ channelId: c.channelId, motion: f.motion, videoLoss: f.videoLoss });
        });
        if (channels.length)
            body.channels = channels;
        return body;
    }

    function setDirty(dirty) {
        view.dirty.hidden = !dirty;
    }

    // ---- channels ----

    function visibleChannels() {
        var needle = view.search.value.trim().toLowerCase();
        return ((view.config && view.config.channels) || []).filter(function (c) {
            return !needle || (c.channelName || "").toLowerCase().indexOf(needle) >= 0 ||
                (c.deviceName || "").toLowerCase().indexOf(needle) >= 0;
        });
    }

    function flagBox(channel, key) {
        var box = kv.el("input", {
            type: "checkbox", className: key, checked: view.flags[channel.channelId][key],
            on: {
                change: function () {
                    view.flags[channel.channelId][key] = box.checked;
                    setDirty(true);
                    renderHeads();
                }
            }
        });
        return box;
    }

    function renderHeads() {
        var shown = visibleChannels();
        ["motion", "videoLoss"].forEach(function (key) {
            var on = shown.filter(function (c) { return view.flags[c.channelId][key]; }).length;
            view.heads[key].checked = shown.length > 0 && on === shown.length;
            view.heads[key].indeterminate = on > 0 && on < shown.length;
        });
    }

    function renderChannels() {
        var body = kv.clear(view.tbody);
        var shown = visibleChannels();
        shown.forEach(function (c) {
            body.appendChild(kv.el("tr", { dataset: { channelId: c.channelId } }, [
                kv.el("td", { text: c.deviceName || "" }),
                kv.el("td", { text: c.channelName || c.channelId }),
                kv.el("td", { className: "flag" }, flagBox(c, "motion")),
                kv.el("td", { className: "flag" }, flagBox(c, "videoLoss"))
            ]));
        });
        if (shown.length === 0)
            body.appendChild(kv.el("tr", null,
                kv.el("td", { className: "empty", colSpan: 4, text: kv.t("No channels") })));
        renderHeads();
    }

    function setAll(key, on) {
        visibleChannels().forEach(function (c) { view.flags[c.channelId][key] = on; });
        setDirty(true);
        renderChannels();
    }

    // ---- actions ----

    function load() {
        view.root.setAttribute("aria-busy", "true");
        kv.api("GET", "/api/alarmconfig").then(function (answer) {
            if (!view)
                return;
            fill(answer.config || {});
            view.root.setAttribute("aria-busy", "false");
        }, function (error) {
            if (!view)
                return;
            view.root.setAttribute("aria-busy", "false");
            kv.failed(error);
        });
    }

    function save() {
        var seconds = recordSecondsOf(view.recordSeconds.value);
        if (seconds === null) {
            kv.toast(kv.t("The alarm recording length must be a whole number from 0 to 300."));
            view.recordSeconds.focus();
            return;
        }
        view.saveBtn.disabled = true;
        kv.api("POST", "/api/alarmconfig", changes(seconds)).then(function (answer) {
            if (!view)
                return;
            view.saveBtn.disabled = view.readOnly;
            fill(answer.config || {});
            kv.toast(kv.t("Saved successfully"));
        }, function (error) {
            if (!view)
                return;
            view.saveBtn.disabled = view.readOnly;
            if (error.code === 4)
                kv.toast(kv.t("No permission"));
            else
                kv.failed(error);
        });
    }

    function browseSound() {
        kv.call("BrowseFile", view.soundFile.value).then(function (file) {
            if (typeof file === "string" && file && file !== view.soundFile.value) {
                view.soundFile.value = file;
                setDirty(true);
            }
        }, function () {
            kv.toast(kv.t("Available in the client only."));
        });
    }

    function testSound() {
        var file = view.soundFile.value.trim();
        if (!file) {
            kv.toast(kv.t("Choose a sound file first"));
            return;
        }
        kv.call("PlaySoundFile", file).catch(function () {
            kv.toast(kv.t("Available in the client only."));
        });
    }

    // ---- view ----

    function button(className, text, onClick) {
        return kv.el("button", { className: "btn " + className, text: kv.t(text), on: { click: onClick } });
    }

    function row(label, control) {
        return [kv.el("label", { text: kv.t(label) }), control];
    }

    kv.registerView("/alarmConfiguration", {
        title: "Alarm Configuration",
        mount: function (root) {
            ensureStyle();
            view = { root: root, config: null, flags: {}, heads: {}, readOnly: false };
            var dirty = function () { setDirty(true); };
            view.soundEnabled = kv.el("input", { type: "checkbox", className: "soundEnabled",
                on: { change: dirty } });
            view.soundFile = kv.el("input", { type: "text", className: "soundFile", on: { input: dirty } });
            view.browseBtn = button("browseSound", "Browse...", browseSound);
            view.testBtn = button("testSound", "Test", testSound);
            view.popupEnabled = kv.el("input", { type: "checkbox", className: "popupEnabled",
                on: { change: dirty } });
            view.recordSeconds = kv.el("input", {
                type: "number", className: "recordSeconds", min: 0, max: kMaxRecordSeconds, step: 1,
                on: { input: dirty }
            });
            var form = kv.el("div", { className: "form" }, [].concat(
                row("Alarm sound", kv.el("label", { className: "field" },
                    [view.soundEnabled, kv.t("Play a sound on alarms")])),
                row("Sound file", kv.el("div", { className: "soundRow" },
                    [view.soundFile, view.browseBtn, view.testBtn])),
                row("Alarm pop-up", kv.el("label", { className: "field" },
                    [view.popupEnabled, kv.t("Prompt on alarms")])),
                row("Alarm recording (seconds)", view.recordSeconds)
            ));
            root.appendChild(kv.el("div", { className: "panel" },
                [kv.el("h3", { text: kv.t("Alarm prompt") }), form]));

            view.search = kv.el("input", {
                type: "search", className: "channelSearch", placeholder: kv.t("Search channel"),
                on: { input: function () { renderChannels(); } }
            });
            var head = kv.el("tr", null,
                [kv.el("th", { text: kv.t("Device") }), kv.el("th", { text: kv.t("Channel") })]);
            ["motion", "videoLoss"].forEach(function (key) {
                var box = kv.el("input", {
                    type: "checkbox", className: "all-" + key,
                    on: { change: function () { setAll(key, box.checked); } }
                });
                view.heads[key] = box;
                var label = key === "motion" ? "Motion detection" : "Video loss";
                head.appendChild(kv.el("th", { className: "flag" },
                    kv.el("label", { className: "field" }, [box, kv.t(label)])));
            });
            view.tbody = kv.el("tbody");
            root.appendChild(kv.el("div", { className: "panel channels" }, [
                kv.el("div", { className: "toolbar" },
                    [kv.el("h3", { text: kv.t("Channels") }), kv.el("span", { className: "spacer" }), view.search]),
                kv.el("div", { className: "grow" },
                    kv.el("table", { className: "grid" }, [kv.el("thead", null, head), view.tbody]))
            ]));

            view.dirty = kv.el("span", { className: "dirty", text: kv.t("Unsaved changes"), hidden: true });
            view.saveBtn = button("primary saveBtn", "Save", save);
            root.appendChild(kv.el("div", { className: "toolbar" }, [
                view.dirty, kv.el("span", { className: "spacer" }), view.saveBtn,
                button("", "Refresh", load)
            ]));
            kv.bridgeReady().then(function (bridge) {
                if (!view)
                    return;
                view.browseBtn.disabled = !bridge;
                view.testBtn.disabled = !bridge;
            });
            // Without the alarm configuration right the form is shown but cannot be saved.
            kv.user().then(function (user) {
                if (view && Array.isArray(user.rights) && user.rights.indexOf(kRight) < 0) {
                    view.readOnly = true;
                    view.saveBtn.disabled = true;
                    view.saveBtn.title = kv.t("No permission");
                }
            }, function () {});
            load();
        },
        unmount: function () {
            view = null;
        }
    });
})();
