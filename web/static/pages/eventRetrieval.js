// Event retrieval: the service's events with their snapshots, filtered by time, channel
// and type. From an event the user opens its snapshot (ShowPicture) or downloads the
// recording of a period around it ("recordDownload"), and plays a downloaded file.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "From": "开始",
        "To": "结束",
        "Channel": "通道",
        "All channels": "全部通道",
        "Type": "类型",
        "All types": "全部类型",
        "Search": "搜索",
        "Reset": "重置",
        "Time": "时间",
        "Device": "设备",
        "Description": "描述",
        "Snapshot": "抓图",
        "Operation": "操作",
        "Show picture": "查看图片",
        "Download": "下载",
        "Download recording": "下载录像",
        "Save folder": "保存文件夹",
        "Browse...": "浏览...",
        "Play downloaded file": "播放已下载文件",
        "%1 events": "共 %1 个事件",
        "%1 new events": "%1 个新事件",
        "No events": "暂无事件",
        "Motion detection": "移动侦测",
        "Video loss": "视频丢失",
        "Alarm (%1)": "报警 (%1)",
        "The end time must be after the start time": "结束时间必须晚于开始时间",
        "Choose a save folder first": "请先选择保存文件夹",
        "Download started: %1": "已开始下载：%1",
        "Download failed: %1: %2": "下载失败：%1：%2",
        "Download paused: %1": "下载已暂停：%1",
        "The client refused the download": "客户端拒绝了下载",
        "Available in the client only.": "仅在客户端中可用。"
    });
    kv.addTexts("en", {
        "%1 events": ["%1 event", "%1 events"],
        "%1 new events": ["%1 new event", "%1 new events"]
    });
    kv.addTexts("de", {
        "From": "Von",
        "To": "Bis",
        "Channel": "Kanal",
        "All channels": "Alle Kanäle",
        "Type": "Typ",
        "All types": "Alle Typen",
        "Search": "Suchen",
        "Reset": "Zurücksetzen",
        "Time": "Zeit",
        "Device": "Gerät",
        "Description": "Beschreibung",
        "Snapshot": "Schnappschuss",
        "Operation": "Aktion",
        "Show picture": "Bild anzeigen",
        "Download": "Herunterladen",
        "Download recording": "Aufnahme herunterladen",
        "Save folder": "Zielordner",
        "Browse...": "Durchsuchen...",
        "Play downloaded file": "Heruntergeladene Datei abspielen",
        "%1 events": ["%1 Ereignis", "%1 Ereignisse"],
        "%1 new events": ["%1 neues Ereignis", "%1 neue Ereignisse"],
        "No events": "Keine Ereignisse",
        "Motion detection": "Bewegungserkennung",
        "Video loss": "Videoverlust",
        "Alarm (%1)": "Alarm (%1)",
        "The end time must be after the start time": "Die Endzeit muss nach der Startzeit liegen",
        "Choose a save folder first": "Bitte zuerst einen Zielordner wählen",
        "Download started: %1": "Download gestartet: %1",
        "Download failed: %1: %2": "Download fehlgeschlagen: %1: %2",
        "Download paused: %1": "Download angehalten: %1",
        "The client refused the download": "Der Client hat den Download abgelehnt",
        "Available in the client only.": "Nur im Client verfügbar."
    });

    var kPageSize = 20;
    var kAround = 30; // seconds of recording before and after an event, by default
    var kFolderKey = "kv.eventRetrieval.saveFolder";
    var typeNames = kv.eventTypes;

    var view = null;
    // Downloads asked of the client and not answered yet: sn -> the channel's name. Kept
    // across views, so that an answer after a page change is still understood.
    var pendingDownloads = {};

    var typeText = kv.eventTypeText;

    function ensureStyle() {
        kv.addStyle("style-eventRetrieval", [
            "#view-eventRetrieval .thumb{width:96px;height:48px;display:block;object-fit:cover;",
            "background:var(--deep);border-radius:2px;cursor:pointer}",
            "#view-eventRetrieval table.grid td{vertical-align:middle}",
            "#view-eventRetrieval .newEvents{color:var(--alarm)}",
            "#view-eventRetrieval .dialog{width:min(540px,92vw)}",
            "#view-eventRetrieval .folderRow{display:flex;align-items:center;gap:6px;min-width:0}",
            "#view-eventRetrieval .folderRow input{flex:1;min-width:0}",
            "#view-eventRetrieval .folderRow .btn{flex:none;white-space:nowrap}"
        ]);
    }

    // ---- time helpers ----

    function pad(n) {
        return (n < 10 ? "0" : "") + n;
    }
    // Seconds since 1970 as the value of a datetime-local input (local time).
    function inputValue(seconds) {
        var d = new Date(seconds * 1000);
        return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate()) + "T" + pad(d.getHours()) +
            ":" + pad(d.getMinutes()) + ":" + pad(d.getSeconds());
    }
    // The value of a datetime-local input as seconds since 1970; null when empty or bad.
    function inputSeconds(value) {
        if (!value)
            return null;
        var ms = new Date(value).getTime();
        return isNaN(ms) ? null : Math.floor(ms / 1000);
    }
    // The client reads a download's times as local wall-clock seconds and adds the time
    // zone bias (UTC = local + bias) itself, so the page sends local time.
    function clientTime(seconds) {
        return String(seconds - new Date(seconds * 1000).getTimezoneOffset() * 60);
    }

    // ---- data ----

    function loadChannels() {
        kv.api("GET", "/api/devices").then(function (answer) {
            if (!view)
                return;
            var select = view.channel;
            var keep = select.value;
            kv.clear(select);
            select.appendChild(kv.el("option", { value: "", text: kv.t("All channels") }));
            (answer.groups || []).forEach(function (group) {
                (group.devices || []).forEach(function (device) {
                    var optgroup = kv.el("optgroup", { label: device.name || "" });
                    (device.channels || []).forEach(function (channel) {
                        optgroup.appendChild(kv.el("option",
                            { value: channel.guid, text: channel.name || channel.guid }));
                    });
                    select.appendChild(optgroup);
                });
            });
            select.value = keep;
        }, function () {});
    }

    function query() {
        var parts = [];
        var start = inputSeconds(view.from.value);
        var end = inputSeconds(view.to.value);
        if (start !== null)
            parts.push("start=" + start);
        if (end !== null)
            parts.push("end=" + end);
        if (view.channel.value)
            parts.push("channelId=" + encodeURIComponent(view.channel.value));
        if (view.type.value)
            parts.push("eventType=" + encodeURIComponent(view.type.value));
        return "/api/events" + (parts.length ? "?" + parts.join("&") : "");
    }

    function search() {
        var start = inputSeconds(view.from.value);
        var end = inputSeconds(view.to.value);
        if (start !== null && end !== null && end < start) {
            kv.toast(kv.t("The end time must be after the start time"));
            return;
        }
        var asked = ++view.request;
        view.root.setAttribute("aria-busy", "true");
        kv.api("GET", query()).then(function (answer) {
            if (!view || asked !== view.request)
                return;
            view.root.setAttribute("aria-busy", "false");
            view.events = answer.events || [];
            view.page = 0;
            view.newCount = 0;
            render();
        }, function (error) {
            if (!view || asked !== view.request)
                return;
            view.root.setAttribute("aria-busy", "false");
            kv.failed(error);
        });
    }

    function resetFilters() {
        view.from.value = inputValue(Math.floor(Date.now() / 1000) - 24 * 3600);
        view.to.value = "";
        view.channel.value = "";
        view.type.value = "";
        search();
    }

    // ---- snapshots ----

    function releaseThumbnails() {
        view.blobs.forEach(function (url) { URL.revokeObjectURL(url); });
        view.blobs = [];
    }

    // The picture needs the session: fetched with the token, shown from a blob.
    function loadThumbnail(img, event) {
        var shown = view;
        kv.token().then(function (token) {
            return fetch("/api/events/" + encodeURIComponent(event.id) + "/snapshot",
                { headers: token ? { "Authorization": "Bearer " + token } : {}, credentials: "same-origin" });
        }).then(function (response) {
            return response.ok ? response.blob() : Promise.reject(response.status);
        }).then(function (blob) {
            if (view !== shown || !img.isConnected)
                return;
            var url = URL.createObjectURL(blob);
            view.blobs.push(url);
            img.src = url;
        }).catch(function () {
            img.alt = "";
        });
    }

    function showPicture(event) {
        if (!event.snapshotPath)
            return;
        kv.call("ShowPicture", event.snapshotPath).catch(function () {
            kv.toast(kv.t("Available in the client only."));
        });
    }

    // ---- download ----

    function savedFolder() {
        try {
            return localStorage.getItem(kFolderKey) || "";
        } catch (e) {
            return "";
        }
    }

    function openDownload(event) {
        var time = Number(event.time) || Math.floor(Date.now() / 1000);
        var from = kv.el("input", { type: "datetime-local", step: 1, value: inputValue(time - kAround) });
        var to = kv.el("input", { type: "datetime-local", step: 1, value: inputValue(time + kAround) });
        var folder = kv.el("input", { type: "text", className: "saveFolder", value: savedFolder() });
        var overlay = kv.el("div", { className: "overlay" });
        function close() {
            if (overlay.parentNode)
                overlay.parentNode.removeChild(overlay);
        }
        function start() {
            var s = inputSeconds(from.value);
            var e = inputSeconds(to.value);
            var path = folder.value.trim();
            if (s === null || e === null || e <= s) {
                kv.toast(kv.t("The end time must be after the start time"));
                return;
            }
            if (!path) {
                kv.toast(kv.t("Choose a save folder first"));
                return;
            }
            try {
                localStorage.setItem(kFolderKey, path);
            } catch (err) { /* not remembered */ }
            // The client answers under the request's sn whether the download started.
            var sn = kv.host({
                action: "recordDownload",
                data: {
                    channelId: event.channelGuid, startTime: clientTime(s), endTime: clientTime(e), savePath: path
                }
            });
            pendingDownloads[sn] = event.channelName || event.channelGuid || "";
            close();
        }
        var dialog = kv.el("div", { className: "dialog" }, [
            kv.el("h3", { text: kv.t("Download recording") }),
            kv.el("div", { className: "form" }, [
                kv.el("label", { text: kv.t("Channel") }),
                kv.el("span", { text: (event.deviceName || "") + " / " + (event.channelName || "") }),
                kv.el("label", { text: kv.t("From") }), from,
                kv.el("label", { text: kv.t("To") }), to,
                kv.el("label", { text: kv.t("Save folder") }),
                kv.el("div", { className: "folderRow" }, [
                    folder,
                    kv.el("button", {
                        className: "btn", text: kv.t("Browse..."),
                        on: {
                            click: function () {
                                kv.call("BrowseFilePath", folder.value).then(function (chosen) {
                                    if (typeof chosen === "string" && chosen)
                                        folder.value = chosen;
                                }, function () {});
                            }
                        }
                    })
                ])
            ]),
            kv.el("div", { className: "buttons" }, [
                button("primary startDownload", "Download", start),
                button("", "Cancel", close)
            ])
        ]);
        overlay.appendChild(dialog);
        view.root.appendChild(overlay);
    }

    function playDownloaded() {
        var folder = savedFolder();
        kv.call("BrowseVideoFile", folder).then(function (file) {
            // A cancelled chooser gives back the folder it started in.
            if (typeof file === "string" && file && file !== folder)
                return kv.call("PlayVideoFile", file);
        }).catch(function () {
            kv.toast(kv.t("Available in the client only."));
        });
    }

    // The client's answer to a "recordDownload": {"action","code","message",...}; code 0
    // when the download started.
    function downloadAnswered(message, sn) {
        if (!Object.prototype.hasOwnProperty.call(pendingDownloads, sn))
            return;
        var channel = pendingDownloads[sn];
        var answer = null;
        try {
            answer = JSON.parse(message);
        } catch (e) {
            answer = null;
        }
        if (!answer || answer.action !== "recordDownload")
            return;
        delete pendingDownloads[sn];
        if (answer.code === 0) {
            // Paused when the user kept a channel that plays rather than give it up.
            kv.toast(kv.tf(answer.paused === true ? "Download paused: %1" : "Download started: %1", channel));
            return;
        }
        var reason = typeof answer.message === "string" && answer.message ?
            answer.message : kv.t("The client refused the download");
        kv.toast(kv.tf("Download failed: %1: %2", channel, reason));
    }

    // ---- rendering ----

    function row(event) {
        var thumb = kv.el("img", {
            className: "thumb", alt: "", title: kv.t("Show picture"),
            on: { click: function () { showPicture(event); } }
        });
        if (event.snapshotPath)
            loadThumbnail(thumb, event);
        var client = !!kv.bridge();
        return kv.el("tr", { dataset: { id: String(event.id) } }, [
            kv.el("td", null, thumb),
            kv.el("td", { text: kv.formatTime(event.time) }),
            kv.el("td", { text: event.deviceName || "" }),
            kv.el("td", { text: event.channelName || "" }),
            kv.el("td", { text: typeText(event.eventType) }),
            kv.el("td", { text: kv.serviceText(event.description), title: kv.serviceText(event.description) }),
            kv.el("td", { className: "ops" }, [
                kv.el("button", {
                    className: "btn small showPicture", text: kv.t("Show picture"),
                    disabled: !client || !event.snapshotPath, on: { click: function () { showPicture(event); } }
                }),
                " ",
                kv.el("button", {
                    className: "btn small download", text: kv.t("Download"), disabled: !client,
                    on: { click: function () { openDownload(event); } }
                })
            ])
        ]);
    }

    function render() {
        releaseThumbnails();
        var pages = Math.max(1, Math.ceil(view.events.length / kPageSize));
        view.page = Math.max(0, Math.min(view.page, pages - 1));
        var body = kv.clear(view.tbody);
        view.events.slice(view.page * kPageSize, (view.page + 1) * kPageSize).forEach(function (event) {
            body.appendChild(row(event));
        });
        if (view.events.length === 0)
            body.appendChild(kv.el("tr", null,
                kv.el("td", { className: "empty", colSpan: 7, text: kv.t("No events") })));
        view.count.textContent = kv.tn("%1 events", view.events.length);
        view.newBtn.hidden = view.newCount === 0;
        view.newBtn.textContent = kv.tn("%1 new events", view.newCount);
        view.playBtn.disabled = !kv.bridge();
        view.pageText.textContent = kv.tf("Page %1 of %2", view.page + 1, pages);
        view.prev.disabled = view.page === 0;
        view.next.disabled = view.page >= pages - 1;
    }

    function button(className, text, onClick) {
        return kv.el("button", { className: "btn " + className, text: kv.t(text), on: { click: onClick } });
    }

    function field(label, control) {
        return kv.el("label", { className: "field" }, [kv.t(label), control]);
    }

    kv.registerView("/eventRetrieval", {
        title: "Event Retrieval",
        mount: function (root) {
            ensureStyle();
            view = { root: root, events: [], page: 0, request: 0, newCount: 0, blobs: [] };
            view.from = kv.el("input", { type: "datetime-local", step: 1, className: "from" });
            view.to = kv.el("input", { type: "datetime-local", step: 1, className: "to" });
            view.channel = kv.el("select", { className: "channel" },
                kv.el("option", { value: "", text: kv.t("All channels") }));
            view.type = kv.el("select", { className: "type" },
                [kv.el("option", { value: "", text: kv.t("All types") })].concat(
                    Object.keys(typeNames).map(function (type) {
                        return kv.el("option", { value: type, text: typeText(Number(type)) });
                    })));
            view.count = kv.el("span", { className: "muted summary" });
            view.newBtn = kv.el("button", { className: "btn small newEvents", hidden: true, on: { click: search } });
            view.playBtn = button("", "Play downloaded file", playDownloaded);
            root.appendChild(kv.el("div", { className: "panel toolbar" }, [
                field("From", view.from), field("To", view.to),
                field("Channel", view.channel), field("Type", view.type),
                button("primary searchBtn", "Search", search),
                button("", "Reset", resetFilters),
                kv.el("span", { className: "spacer" }),
                view.playBtn
            ]));
            var head = kv.el("tr");
            ["Snapshot", "Time", "Device", "Channel", "Type", "Description", "Operation"].forEach(function (h) {
                head.appendChild(kv.el("th", { text: kv.t(h) }));
            });
            view.tbody = kv.el("tbody");
            root.appendChild(kv.el("div", { className: "grow" },
                kv.el("table", { className: "grid eventTable" }, [kv.el("thead", null, head), view.tbody])));
            view.pageText = kv.el("span");
            view.prev = kv.el("button", {
                className: "btn", text: kv.t("Previous"), on: { click: function () { view.page -= 1; render(); } }
            });
            view.next = kv.el("button", {
                className: "btn", text: kv.t("Next"), on: { click: function () { view.page += 1; render(); } }
            });
            root.appendChild(kv.el("div", { className: "pager" }, [
                view.count, view.newBtn, kv.el("span", { className: "spacer", style: { flex: "1" } }),
                view.prev, view.pageText, view.next
            ]));
            render();
            loadChannels();
            resetFilters();
            kv.bridgeReady().then(function () {
                if (view)
                    render();
            });
        },
        unmount: function () {
            if (view)
                releaseThumbnails();
            view = null;
        },
        onHostResponse: function (message, sn) {
            downloadAnswered(message, sn);
        },
        onDataCache: function (key) {
            if (key !== "vms.notify.alarm" || !view)
                return;
            view.newCount += 1;
            view.newBtn.hidden = false;
            view.newBtn.textContent = kv.tn("%1 new events", view.newCount);
        }
    });
})();
