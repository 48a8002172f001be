// Local file management: the video file page, and the builder that the picture file page
// (pictureFileManage.js, loaded after this file) shares. Both list the service's file
// entries with their thumbnails, play or show a file, copy files to a chosen folder
// (CopyFileFunc), delete them (DelFileFunc, then the entry goes from the service's list)
// and open the other file window ("openUrl" type 2).
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "File name or channel": "文件名或通道",
        "Select all": "全选",
        "%1 files, %2 selected": "共 %1 个文件，已选 %2 个",
        "Play": "播放",
        "Show": "查看",
        "Copy to...": "复制到...",
        "Delete": "删除",
        "Browse...": "浏览...",
        "Copy": "复制",
        "Copy %1 files to": "复制 %1 个文件到",
        "Delete %1 files from this computer?": "确定从本机删除 %1 个文件吗？",
        "Choose a folder first": "请先选择文件夹",
        "Copying %1 files": "正在复制 %1 个文件",
        "%1 files deleted": "已删除 %1 个文件",
        "Video files": "录像文件",
        "Picture files": "图片文件",
        "No video files": "暂无录像文件",
        "No picture files": "暂无图片文件",
        "Target folder": "目标文件夹",
        "Files can be played, copied and deleted in the client only.":
            "仅能在客户端中播放、复制和删除文件。"
    });
    kv.addTexts("en", {
        "%1 files, %2 selected": ["%1 file, %2 selected", "%1 files, %2 selected"],
        "Copy %1 files to": ["Copy %1 file to", "Copy %1 files to"],
        "Delete %1 files from this computer?":
            ["Delete %1 file from this computer?", "Delete %1 files from this computer?"],
        "Copying %1 files": ["Copying %1 file", "Copying %1 files"],
        "%1 files deleted": ["%1 file deleted", "%1 files deleted"]
    });
    kv.addTexts("de", {
        "File name or channel": "Dateiname oder Kanal",
        "Select all": "Alle auswählen",
        "%1 files, %2 selected": ["%1 Datei, %2 ausgewählt", "%1 Dateien, %2 ausgewählt"],
        "Play": "Abspielen",
        "Show": "Anzeigen",
        "Copy to...": "Kopieren nach...",
        "Delete": "Löschen",
        "Browse...": "Durchsuchen...",
        "Copy": "Kopieren",
        "Copy %1 files to": ["%1 Datei kopieren nach", "%1 Dateien kopieren nach"],
        "Delete %1 files from this computer?":
            ["%1 Datei von diesem Computer löschen?", "%1 Dateien von diesem Computer löschen?"],
        "Choose a folder first": "Bitte zuerst einen Ordner wählen",
        "Copying %1 files": ["%1 Datei wird kopiert", "%1 Dateien werden kopiert"],
        "%1 files deleted": ["%1 Datei gelöscht", "%1 Dateien gelöscht"],
        "Video files": "Videodateien",
        "Picture files": "Bilddateien",
        "No video files": "Keine Videodateien",
        "No picture files": "Keine Bilddateien",
        "Target folder": "Zielordner",
        "Files can be played, copied and deleted in the client only.":
            "Dateien können nur im Client abgespielt, kopiert und gelöscht werden."
    });

    var kPageSize = 48;
    var kImageSuffixes = ["jpg", "jpeg", "bmp", "png", "gif"];

    // ---- pure helpers ----

    function baseName(path) {
        var parts = String(path || "").split(/[\\/]/);
        return parts[parts.length - 1] || String(path || "");
    }
    function suffixOf(path) {
        var name = baseName(path);
        var dot = name.lastIndexOf(".");
        return dot < 0 ? "" : name.substring(dot + 1).toLowerCase();
    }
    function isPicture(path) {
        return kImageSuffixes.indexOf(suffixOf(path)) >= 0;
    }
    // folder + separator + the file's name, with the folder's own separator style.
    function targetIn(folder, path) {
        var sep = folder.indexOf("\\") >= 0 && folder.indexOf("/") < 0 ? "\\" : "/";
        var last = folder.charAt(folder.length - 1);
        return folder + (last === "/" || last === "\\" ? "" : sep) + baseName(path);
    }
    // Thumbnails are data URLs of pictures; anything else is not shown.
    function safeThumbnail(text) {
        return typeof text === "string" && /^data:image\/(jpe?g|png|bmp|gif);base64,[A-Za-z0-9+\/=\s]*$/.test(text)
            ? text : "";
    }

    function ensureStyle() {
        kv.addStyle("style-fileManage", [
            ".fileManage .fileGrid{display:grid;grid-template-columns:repeat(auto-fill,minmax(180px,1fr));",
            "gap:12px;flex:1;min-height:0;overflow:auto;align-content:start}",
            ".fileManage .fileCard{position:relative;padding:6px;border-radius:4px;",
            "background:var(--panel);border:1px solid transparent;cursor:pointer}",
            ".fileManage .fileCard.selected{border-color:var(--accent)}",
            ".fileManage .fileCard .thumb{display:flex;align-items:center;justify-content:center;",
            "aspect-ratio:2/1;background:var(--deep);border-radius:2px;overflow:hidden;color:var(--muted)}",
            ".fileManage .fileCard .thumb img{width:100%;height:100%;object-fit:contain}",
            ".fileManage .fileCard .thumb.video:empty::after{content:'\\25B6';font-size:28px}",
            ".fileManage .fileCard .thumb.picture:empty::after{content:'\\25A3';font-size:28px}",
            ".fileManage .fileCard input{position:absolute;top:10px;left:10px}",
            ".fileManage .fileCard .name{margin-top:4px;white-space:nowrap;overflow:hidden;",
            "text-overflow:ellipsis}",
            ".fileManage .fileCard .meta{color:var(--muted);font-size:12px;white-space:nowrap;",
            "overflow:hidden;text-overflow:ellipsis}",
            ".fileManage .actionBar{display:flex;flex-wrap:wrap;align-items:center;gap:8px;margin-top:8px;",
            "padding:8px 12px;border-radius:4px;background:var(--panel)}",
            ".fileManage .actionBar input[type=text]{flex:1;min-width:160px}",
            ".fileManage .actionBar[hidden],.fileManage .empty[hidden]{display:none}",
            ".fileManage .empty{padding:24px;text-align:center;color:var(--muted)}",
            ".fileManage .pager{display:flex;gap:8px;align-items:center;justify-content:flex-end}"
        ]);
    }

    function button(className, text, onClick) {
        return kv.el("button", { className: "btn " + className, text: kv.t(text), on: { click: onClick } });
    }

    // Builds the view object of one file page. options: kind ("video" or "picture"),
    // title, otherPath and otherLabel (the other file window), emptyText.
    function fileManagePage(options) {
        var view = null;
        var picture = options.kind === "picture";

        function folderKey() {
            return "kv.fileManage.copyFolder";
        }

        // The entries this page shows. Snapshots enter the service's list with type 1 as
        // well, so pictures are told from videos by their file suffix, whatever the type.
        function wanted(entry) {
            return entry && typeof entry.filePath === "string" && entry.filePath !== "" &&
                isPicture(entry.filePath) === picture;
        }

        function load() {
            var requests = [kv.api("GET", "/api/files?type=" + (picture ? 2 : 1))];
            if (picture)
                requests.push(kv.api("GET", "/api/files?type=1"));
            view.root.setAttribute("aria-busy", "true");
            Promise.all(requests).then(function (answers) {
                if (!view)
                    return;
                view.root.setAttribute("aria-busy", "false");
                var seen = {};
                var files = [];
                answers.forEach(function (answer) {
                    (answer.files || []).forEach(function (entry) {
                        if (wanted(entry) && !seen[entry.filePath]) {
                            seen[entry.filePath] = true;
                            files.push(entry);
                        }
                    });
                });
                files.sort(function (a, b) { return (Number(b.time) || 0) - (Number(a.time) || 0); });
                view.files = files;
                Object.keys(view.selected).forEach(function (path) {
                    if (!seen[path])
                        delete view.selected[path];
                });
                render();
            }, function (error) {
                if (!view)
                    return;
                view.root.setAttribute("aria-busy", "false");
                kv.failed(error);
            });
        }

        function loadChannels() {
            kv.api("GET", "/api/devices").then(function (answer) {
                if (!view)
                    return;
                (answer.groups || []).forEach(function (group) {
                    (group.devices || []).forEach(function (device) {
                        (device.channels || []).forEach(function (channel) {
                            view.channels[channel.guid] = (device.name || "") + " / " + (channel.name || "");
                        });
                    });
                });
                render();
            }, function () {});
        }

        function channelText(entry) {
            return view.channels[entry.channelId] || entry.channelId || "";
        }

        function visibleFiles() {
            var needle = view.search.value.trim().toLowerCase();
            if (!needle)
                return view.files;
            return view.files.filter(function (entry) {
                return baseName(entry.filePath).toLowerCase().indexOf(needle) >= 0 ||
                    channelText(entry).toLowerCase().indexOf(needle) >= 0;
            });
        }

        function selectedPaths() {
            return view.files.map(function (f) { return f.filePath; })
                .filter(function (path) { return view.selected[path]; });
        }

        // ---- actions ----

        function open(entry) {
            var method = picture ? "ShowPicture" : "PlayVideoFile";
            kv.call(method, entry.filePath).catch(function () {
                kv.toast(kv.t("Files can be played, copied and deleted in the client only."));
            });
        }

        function startCopy() {
            var paths = selectedPaths();
            if (paths.length === 0)
                return;
            view.action = { kind: "copy", paths: paths };
            renderAction();
        }

        function browseFolder(input) {
            kv.call("BrowseFilePath", input.value).then(function (folder) {
                if (typeof folder === "string" && folder)
                    input.value = folder;
            }, function () {});
        }

        function copy(paths, folder) {
            folder = folder.trim();
            if (!folder) {
                kv.toast(kv.t("Choose a folder first"));
                return;
            }
            try {
                localStorage.setItem(folderKey(), folder);
            } catch (e) { /* private mode: the folder is simply not remembered */ }
            var command = paths.map(function (path) {
                return { sourceFile: path, targetFile: targetIn(folder, path) };
            });
            // The client reports each copied file in a corner tip.
            kv.call("CopyFileFunc", JSON.stringify(command)).then(function () {}, function () {
                kv.toast(kv.t("Files can be played, copied and deleted in the client only."));
            });
            kv.toast(kv.tn("Copying %1 files", paths.length));
            closeAction();
        }

        function startDelete() {
            var paths = selectedPaths();
            if (paths.length === 0)
                return;
            view.action = { kind: "delete", paths: paths };
            renderAction();
        }

        // The files go first; the entries are dropped once the client has deleted them.
        function remove(paths) {
            closeAction();
            kv.call("DelFileFunc", JSON.stringify(paths)).then(function () {
                return Promise.all(paths.map(function (path) {
                    return kv.api("POST", "/api/files/delete", { filePath: path }).then(function () { return 1; },
                        function () { return 0; });
                }));
            }).then(function (results) {
                if (!view)
                    return;
                var done = results.reduce(function (a, b) { return a + b; }, 0);
                paths.forEach(function (path) { delete view.selected[path]; });
                kv.toast(kv.tn("%1 files deleted", done));
                load();
            }, function () {
                kv.toast(kv.t("Files can be played, copied and deleted in the client only."));
            });
        }

        function openOther() {
            view.otherSn = kv.host({
                action: "openUrl", type: 2, url: location.origin + "/web/static/#" + options.otherPath,
                width: 1100, height: 730, autoClose: 0, title: options.otherPath.substring(1)
            });
        }

        function closeAction() {
            if (!view)
                return;
            view.action = null;
            renderAction();
        }

        // ---- rendering ----

        function renderAction() {
            var bar = kv.clear(view.actionBar);
            var action = view.action;
            bar.hidden = !action;
            if (!action)
                return;
            if (action.kind === "copy") {
                var remembered = "";
                try {
                    remembered = localStorage.getItem(folderKey()) || "";
                } catch (e) { /* nothing remembered */ }
                var folder = kv.el("input", {
                    type: "text", className: "copyFolder", value: remembered, placeholder: kv.t("Target folder")
                });
                kv.append(bar, [
                    kv.el("span", { text: kv.tn("Copy %1 files to", action.paths.length) }), folder,
                    button("", "Browse...", function () { browseFolder(folder); }),
                    kv.el("button", {
                        className: "btn primary", text: kv.t("Copy"),
                        on: { click: function () { copy(action.paths, folder.value); } }
                    }),
                    kv.el("button", { className: "btn", text: kv.t("Cancel"), on: { click: closeAction } })
                ]);
            } else {
                kv.append(bar, [
                    kv.el("span", { text: kv.tn("Delete %1 files from this computer?", action.paths.length) }),
                    kv.el("span", { className: "spacer" }),
                    kv.el("button", {
                        className: "btn primary danger confirmDelete", text: kv.t("Delete"),
                        on: { click: function () { remove(action.paths); } }
                    }),
                    kv.el("button", { className: "btn", text: kv.t("Cancel"), on: { click: closeAction } })
                ]);
            }
        }

        function card(entry) {
            var checked = !!view.selected[entry.filePath];
            var thumb = kv.el("div", { className: "thumb " + options.kind });
            var src = safeThumbnail(entry.thumbnail);
            if (src)
                thumb.appendChild(kv.el("img", { src: src, alt: "" }));
            var box = kv.el("input", {
                type: "checkbox", checked: checked,
                on: {
                    click: function (e) { e.stopPropagation(); },
                    change: function () {
                        if (box.checked)
                            view.selected[entry.filePath] = true;
                        else
                            delete view.selected[entry.filePath];
                        render();
                    }
                }
            });
            return kv.el("div", {
                className: "fileCard" + (checked ? " selected" : ""), title: entry.filePath,
                dataset: { path: entry.filePath },
                on: {
                    click: function () {
                        box.checked = !box.checked;
                        box.dispatchEvent(new Event("change"));
                    },
                    dblclick: function () { open(entry); }
                }
            }, [
                box, thumb,
                kv.el("div", { className: "name", text: baseName(entry.filePath) }),
                kv.el("div", { className: "meta", text: kv.formatTime(entry.time) + "  " + channelText(entry) })
            ]);
        }

        function render() {
            var files = visibleFiles();
            var pages = Math.max(1, Math.ceil(files.length / kPageSize));
            view.page = Math.min(view.page, pages - 1);
            var grid = kv.clear(view.grid);
            files.slice(view.page * kPageSize, (view.page + 1) * kPageSize).forEach(function (entry) {
                grid.appendChild(card(entry));
            });
            view.empty.hidden = files.length !== 0;
            var selected = selectedPaths();
            view.count.textContent = kv.tn("%1 files, %2 selected", files.length, selected.length);
            view.all.checked = files.length > 0 && files.every(function (f) { return view.selected[f.filePath]; });
            var client = !!kv.bridge();
            view.openBtn.disabled = !client || selected.length !== 1;
            view.copyBtn.disabled = !client || selected.length === 0;
            view.deleteBtn.disabled = !client || selected.length === 0;
            view.otherBtn.disabled = !client;
            view.pageText.textContent = kv.tf("Page %1 of %2", view.page + 1, pages);
            view.prev.disabled = view.page === 0;
            view.next.disabled = view.page >= pages - 1;
        }

        function onVisibility() {
            if (view && document.visibilityState === "visible")
                load();
        }

        return {
            title: options.title,
            mount: function (root) {
                ensureStyle();
                root.classList.add("fileManage");
                view = { root: root, files: [], selected: {}, channels: {}, page: 0, action: null, otherSn: null };
                view.search = kv.el("input", {
                    type: "search", className: "search", placeholder: kv.t("File name or channel"),
                    on: { input: function () { view.page = 0; render(); } }
                });
                view.all = kv.el("input", {
                    type: "checkbox", className: "selectAll",
                    on: {
                        change: function () {
                            visibleFiles().forEach(function (f) {
                                if (view.all.checked)
                                    view.selected[f.filePath] = true;
                                else
                                    delete view.selected[f.filePath];
                            });
                            render();
                        }
                    }
                });
                view.count = kv.el("span", { className: "summary" });
                view.openBtn = kv.el("button", {
                    className: "btn openBtn", text: kv.t(picture ? "Show" : "Play"),
                    on: {
                        click: function () {
                            var path = selectedPaths()[0];
                            var entry = view.files.filter(function (f) { return f.filePath === path; })[0];
                            if (entry)
                                open(entry);
                        }
                    }
                });
                view.copyBtn = button("copyBtn", "Copy to...", startCopy);
                view.deleteBtn = button("deleteBtn", "Delete", startDelete);
                view.otherBtn = button("otherBtn", options.otherLabel, openOther);
                root.appendChild(kv.el("div", { className: "toolbar" }, [
                    view.search,
                    kv.el("label", { className: "check" }, [view.all, kv.t("Select all")]),
                    view.count,
                    kv.el("span", { className: "spacer" }),
                    view.openBtn, view.copyBtn, view.deleteBtn,
                    kv.el("button", { className: "btn", text: kv.t("Refresh"), on: { click: load } }),
                    view.otherBtn
                ]));
                view.actionBar = kv.el("div", { className: "actionBar", hidden: true });
                root.appendChild(view.actionBar);
                view.grid = kv.el("div", { className: "fileGrid" });
                root.appendChild(view.grid);
                view.empty = kv.el("div", { className: "empty", text: kv.t(options.emptyText), hidden: true });
                root.appendChild(view.empty);
                view.pageText = kv.el("span");
                view.prev = kv.el("button", {
                    className: "btn", text: kv.t("Previous"), on: { click: function () { view.page -= 1; render(); } }
                });
                view.next = kv.el("button", {
                    className: "btn", text: kv.t("Next"), on: { click: function () { view.page += 1; render(); } }
                });
                root.appendChild(kv.el("div", { className: "pager" }, [view.prev, view.pageText, view.next]));
                render();
                load();
                loadChannels();
                kv.bridgeReady().then(function () {
                    if (view)
                        render();
                });
                document.addEventListener("visibilitychange", onVisibility);
            },
            unmount: function () {
                document.removeEventListener("visibilitychange", onVisibility);
                view = null;
            },
            onHostResponse: function (message, sn) {
                // The other file window was closed: it may have deleted files of this list.
                if (!view || sn !== view.otherSn)
                    return;
                var answer = null;
                try {
                    answer = JSON.parse(message);
                } catch (e) {
                    answer = null;
                }
                if (answer && answer.action === "notify_dlg_close") {
                    view.otherSn = null;
                    load();
                }
            }
        };
    }

    window.kvFileManagePage = fileManagePage;

    kv.registerView("/videoFileManage", fileManagePage({
        kind: "video", title: "Video File Manage", otherPath: "/pictureFileManage", otherLabel: "Picture files",
        emptyText: "No video files"
    }));
})();
