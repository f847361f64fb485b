// The players' OBJECT elements on HTML5 media: no current browser creates
// the Windows Media or RealPlayer controls, so each player object holds a
// <video> as its fallback, and this file gives the object the members the
// pages call (URL, FileName/filename, play(), versionInfo, playState,
// fullScreen; CanStop() and SetFullScreen() for the RealPlayer picture).
// Only upload-folder addresses, web addresses of another host and object
// addresses of a local file reach a media element.

function mediaAddressAllowed(url) {
	if (typeof url != "string" || url == "") return false;
	if (/^blob:/i.test(url)) return true;
	if (/[\s'"<>`\\]/.test(url)) return false;
	var a = document.createElement("a");
	a.href = url;
	var path = decodeURIComponent(a.pathname || "");
	var inUploads = /^\/file\/(?!.*(^|\/)\.\.?(\/|$))[^%]+$/i.test(path) && path.indexOf("//") < 0;
	if (a.protocol != "http:" && a.protocol != "https:") return false;
	if (a.hostname.toLowerCase() == location.hostname.toLowerCase()) return inUploads;
	return true;
}

function hasHtml5Media() {
	var v = document.createElement("video");
	return typeof v.canPlayType == "function";
}

// Gives one object element its members; the <video> inside plays.
function equipPlayer(el) {
	if (el.lumoraEquipped) return;
	el.lumoraEquipped = true;
	var video = el.querySelector("video");
	var loaded = "";
	function load(url, andPlay) {
		if (!video) {
			loaded = "";
			return;
		}
		if (mediaAddressAllowed(url)) {
			loaded = url;
			video.src = url;
			if (andPlay) start();
		} else {
			loaded = "";
			video.removeAttribute("src");
			video.load();
		}
	}
	// A refused autoplay leaves the native controls for the user.
	function start() {
		if (!video) return;
		var p = video.play();
		if (p && typeof p.catch == "function") p.catch(function () {});
	}
	var address = {
		get: function () { return hasHtml5Media() ? loaded : undefined; },
		set: function (url) { load(url, true); }
	};
	Object.defineProperty(el, "URL", { get: address.get, set: address.set, configurable: true });
	var name = {
		get: function () { return hasHtml5Media() ? loaded : undefined; },
		set: function (url) { load(url, false); }
	};
	Object.defineProperty(el, "FileName", name);
	Object.defineProperty(el, "filename", name);
	el.play = start;
	Object.defineProperty(el, "versionInfo", { value: hasHtml5Media() ? "12.0.0.0" : "", configurable: true });
	Object.defineProperty(el, "playState", {
		get: function () { return video && !video.paused && !video.ended ? 3 : (video && video.ended ? 1 : 2); },
		configurable: true
	});
	Object.defineProperty(el, "fullScreen", {
		get: function () { return !!document.fullscreenElement; },
		set: function (on) {
			if (video && (on === true || on == "true") && video.requestFullscreen) {
				var p = video.requestFullscreen();
				if (p && typeof p.catch == "function") p.catch(function () {});
			}
		},
		configurable: true
	});
	el.CanStop = function () { return !!video && !video.paused && !video.ended; };
	el.SetFullScreen = function () { el.fullScreen = true; };
	if (!video) return;
	// The standby text shows until the media can play.
	var standby = el.getAttribute("standby");
	var note = null;
	var initial = video.getAttribute("src") || "";
	if (standby && initial != "") {
		note = document.createElement("div");
		note.textContent = standby;
		note.style.cssText = "position: absolute; left: 0; top: 0; color: #ffffff; font-size: 9pt; padding: 4px";
		el.parentNode.style.position = "relative";
		el.parentNode.insertBefore(note, el);
		var drop = function () { if (note && note.parentNode) note.parentNode.removeChild(note); };
		video.addEventListener("canplay", drop);
		video.addEventListener("error", drop);
	}
	video.removeAttribute("src");
	load(initial, false);
	var autostart = el.querySelector("param[name=AutoStart], param[name=AUTOSTART]");
	if (loaded != "" && autostart && /^(1|-1|true)$/i.test(autostart.value)) start();
}

function equipPlayers() {
	var objects = document.getElementsByTagName("object");
	for (var i = 0; i < objects.length; i++) equipPlayer(objects[i]);
}

if (document.readyState == "loading") document.addEventListener("DOMContentLoaded", equipPlayers);
else equipPlayers();

// The detection page's answers: a browser with HTML5 media takes the row
// of Windows Media Player 7 and later.
function GetBrowser() {
	return hasHtml5Media() ? "IE" : (navigator.appName == "Netscape" ? "Netscape" : navigator.appName);
}
function GetPlayerMajorVer() {
	if (typeof WMPVer == "undefined" || WMPVer == "unknown") return "unknown";
	return parseInt(WMPVer, 10);
}
function GetPlayerMinorVer() {
	if (typeof WMPVer == "undefined" || WMPVer == "unknown") return "unknown";
	var parts = String(WMPVer).split(".");
	return parts.length > 1 ? parseInt(parts[1], 10) : 0;
}
