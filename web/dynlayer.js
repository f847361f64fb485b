// The window function and the layer library of both menus: positioned
// layers that move, slide, clip and rewrite themselves, the browser probe
// "is" and two helpers that write layer style rules. Current browsers take
// the standard DOM branch; the Netscape 4 and Internet Explorer branches
// are kept for the old families.

var newwin;
function OpenWindows(url) {
	newwin = window.open(url, "_blank", "toolbar=no,location=no,directories=no,status=no,menubar=no,scrollbars=yes,resizable=yes,top=50,left=120,width=250,height=120");
	return false;
}

function BrowserCheck() {
	var b = navigator.appName;
	if (b == "Netscape") this.b = "ns";
	else if (b == "Microsoft Internet Explorer") this.b = "ie";
	else this.b = b;
	this.version = navigator.appVersion;
	this.v = parseInt(this.version);
	this.ns = (this.b == "ns" && this.v >= 4);
	this.ns4 = (this.b == "ns" && this.v == 4);
	this.ns5 = (this.b == "ns" && this.v == 5);
	this.ie = (this.b == "ie" && this.v >= 4);
	this.ie4 = (this.version.indexOf("MSIE 4") > 0);
	this.ie5 = (this.version.indexOf("MSIE 5") > 0);
	this.min = (this.ns || this.ie);
	// Any browser with the standard element look-up takes the DOM branch.
	this.dom = !this.ns4 && !!document.getElementById;
}
var is = new BrowserCheck();

function DynLayerTest() {
	return true;
}

function px(v) {
	return (typeof v == "number") ? v + "px" : v;
}

function DynLayer(id, nestref, frame) {
	if (!DynLayer.set && !frame) DynLayerInit();
	this.frame = frame || self;
	if (is.ns4) {
		if (!frame) {
			if (!nestref) nestref = DynLayer.nestRefArray[id];
			if (!DynLayerTest(id, nestref)) return;
			this.css = nestref ? eval("document." + nestref + ".document." + id) : document.layers[id];
		} else {
			this.css = nestref ? eval("frame.document." + nestref + ".document." + id) : frame.document.layers[id];
		}
		this.elm = this.event = this.css;
		this.doc = this.css.document;
		this.x = this.css.left;
		this.y = this.css.top;
		this.w = this.css.clip.width;
		this.h = this.css.clip.height;
	} else if (is.dom) {
		this.elm = this.event = this.frame.document.getElementById(id);
		this.css = this.elm.style;
		this.doc = this.frame.document;
		this.x = this.elm.offsetLeft;
		this.y = this.elm.offsetTop;
		this.w = this.elm.offsetWidth;
		this.h = this.elm.offsetHeight;
	} else if (is.ie) {
		this.elm = this.event = this.frame.document.all[id];
		this.css = this.elm.style;
		this.doc = document;
		this.x = this.elm.offsetLeft;
		this.y = this.elm.offsetTop;
		this.w = is.ie4 ? this.css.pixelWidth : this.elm.offsetWidth;
		this.h = is.ie4 ? this.css.pixelHeight : this.elm.offsetHeight;
	}
	this.id = id;
	this.nestref = nestref;
	this.obj = id + "DynLayer";
	window[this.obj] = this;
}

function DynLayerMoveTo(x, y) {
	if (x != null) {
		this.x = x;
		if (is.ns4) this.css.left = this.x;
		else if (is.dom) this.css.left = this.x + "px";
		else this.css.pixelLeft = this.x;
	}
	if (y != null) {
		this.y = y;
		if (is.ns4) this.css.top = this.y;
		else if (is.dom) this.css.top = this.y + "px";
		else this.css.pixelTop = this.y;
	}
}
function DynLayerMoveX(x) {
	if (x != null) {
		this.x = x;
		this.css.left = is.ns4 ? x : x + "px";
	}
}
function DynLayerMoveY(y) {
	if (y != null) {
		this.y = y;
		this.css.top = is.ns4 ? y : y + "px";
	}
}
function DynLayerMoveBy(x, y) {
	this.moveTo(this.x + x, this.y + y);
}
function DynLayerShow() {
	this.css.visibility = is.ns4 ? "show" : "visible";
}
function DynLayerHide() {
	this.css.visibility = is.ns4 ? "hide" : "hidden";
}
function DynLayerSetWidth(w) {
	this.css.width = (w > 0) ? (is.ns4 ? w : px(w)) : "0px";
}
function DynLayerSetHeight(h) {
	this.css.height = (h > 0) ? (is.ns4 ? h : px(h)) : "0px";
}

function DynLayerSlideTo(endx, endy, inc, speed, fn) {
	if (endx == null) endx = this.x;
	if (endy == null) endy = this.y;
	var distx = endx - this.x;
	var disty = endy - this.y;
	this.slideStart(endx, endy, distx, disty, inc, speed, fn);
}
function DynLayerSlideBy(distx, disty, inc, speed, fn) {
	var endx = this.x + distx;
	var endy = this.y + disty;
	this.slideStart(endx, endy, distx, disty, inc, speed, fn);
}
function DynLayerSlideStart(endx, endy, distx, disty, inc, speed, fn) {
	if (this.slideActive) return;
	if (!inc) inc = 10;
	if (!speed) speed = 5;
	var num = Math.sqrt(Math.pow(distx, 2) + Math.pow(disty, 2)) / inc;
	if (num == 0) return;
	var dx = distx / num;
	var dy = disty / num;
	if (!fn) fn = null;
	this.slideActive = true;
	this.slide(dx, dy, endx, endy, num, 1, speed, fn);
}
function DynLayerSlide(dx, dy, endx, endy, num, i, speed, fn) {
	if (!this.slideActive) return;
	if (i++ < num) {
		this.moveBy(dx, dy);
		this.onSlide();
		if (this.slideActive) {
			var layer = window[this.obj];
			setTimeout(function () { layer.slide(dx, dy, endx, endy, num, i, speed, fn); }, speed);
		} else {
			this.onSlideEnd();
		}
	} else {
		this.slideActive = false;
		this.moveTo(endx, endy);
		this.onSlide();
		this.onSlideEnd();
		if (fn) eval(fn);
	}
}
function DynLayerSlideInit() {}

function DynLayerClipInit(clipTop, clipRight, clipBottom, clipLeft) {
	if (is.ns4) return;
	if (arguments.length == 4) this.clipTo(clipTop, clipRight, clipBottom, clipLeft);
	else if (is.ie4) this.clipTo(0, this.css.pixelWidth, this.css.pixelHeight, 0);
}
function DynLayerClipTo(t, r, b, l) {
	if (t == null) t = this.clipValues("t");
	if (r == null) r = this.clipValues("r");
	if (b == null) b = this.clipValues("b");
	if (l == null) l = this.clipValues("l");
	if (is.ns4) {
		this.css.clip.top = t;
		this.css.clip.right = r;
		this.css.clip.bottom = b;
		this.css.clip.left = l;
	} else {
		this.css.clip = "rect(" + t + "px " + r + "px " + b + "px " + l + "px)";
	}
}
function DynLayerClipBy(t, r, b, l) {
	this.clipTo(this.clipValues("t") + t, this.clipValues("r") + r, this.clipValues("b") + b, this.clipValues("l") + l);
}
function DynLayerClipValues(which) {
	if (is.ns4) {
		if (which == "t") return this.css.clip.top;
		if (which == "r") return this.css.clip.right;
		if (which == "b") return this.css.clip.bottom;
		if (which == "l") return this.css.clip.left;
	}
	var clipv = String(this.css.clip).replace(/rect\(|\)/g, "").split(/[ ,]+/);
	var n = { t: 0, r: 1, b: 2, l: 3 }[which];
	return parseInt(clipv[n]) || 0;
}
function DynLayerWrite(html) {
	if (is.ns4) {
		this.doc.open();
		this.doc.write(html);
		this.doc.close();
	} else {
		this.elm.innerHTML = html;
	}
}

DynLayer.prototype.moveTo = DynLayerMoveTo;
DynLayer.prototype.moveX = DynLayerMoveX;
DynLayer.prototype.moveY = DynLayerMoveY;
DynLayer.prototype.moveBy = DynLayerMoveBy;
DynLayer.prototype.show = DynLayerShow;
DynLayer.prototype.hide = DynLayerHide;
DynLayer.prototype.setWidth = DynLayerSetWidth;
DynLayer.prototype.setHeight = DynLayerSetHeight;
DynLayer.prototype.slideTo = DynLayerSlideTo;
DynLayer.prototype.slideBy = DynLayerSlideBy;
DynLayer.prototype.slideStart = DynLayerSlideStart;
DynLayer.prototype.slide = DynLayerSlide;
DynLayer.prototype.slideInit = DynLayerSlideInit;
DynLayer.prototype.onSlide = function () {};
DynLayer.prototype.onSlideEnd = function () {};
DynLayer.prototype.clipInit = DynLayerClipInit;
DynLayer.prototype.clipTo = DynLayerClipTo;
DynLayer.prototype.clipBy = DynLayerClipBy;
DynLayer.prototype.clipValues = DynLayerClipValues;
DynLayer.prototype.write = DynLayerWrite;

DynLayer.nestRefArray = new Array();
DynLayer.refArray = new Array();
DynLayer.refArray.i = 0;
DynLayer.set = false;

// Every layer whose id holds "Div" after its first character becomes a
// global named by the part before "Div": menulayer0Div gives menulayer0.
function DynLayerInit(nestref) {
	DynLayer.set = true;
	if (is.ns4) {
		var ref = nestref ? eval("document." + nestref + ".document") : document;
		for (var i = 0; i < ref.layers.length; i++) {
			var divname = ref.layers[i].name;
			DynLayer.nestRefArray[divname] = nestref;
			var index = divname.indexOf("Div");
			if (index > 0) window[divname.substr(0, index)] = new DynLayer(divname, nestref);
			if (ref.layers[i].document.layers.length > 0)
				DynLayer.refArray[DynLayer.refArray.length] = nestref ? nestref + ".document." + divname : divname;
		}
		if (DynLayer.refArray.i < DynLayer.refArray.length) DynLayerInit(DynLayer.refArray[DynLayer.refArray.i++]);
	} else if (is.dom || is.ie) {
		var divs = document.getElementsByTagName("DIV");
		for (var j = 0; j < divs.length; j++) {
			var divid = divs[j].id;
			var at = divid.indexOf("Div");
			if (at > 0) window[divid.substr(0, at)] = new DynLayer(divid);
		}
	}
	return true;
}

function css(id, left, top, width, height, color, vis, z, other) {
	if (id == "START") return '<style type="text/css">\n';
	if (id == "END") return "</style>";
	var str = (left != null && top != null) ? "#" + id + " {position:absolute; left:" + left + "px; top:" + top + "px;" : "#" + id + " {position:relative;";
	if (arguments.length >= 4 && width != null) str += " width:" + width + "px;";
	if (arguments.length >= 5 && height != null) {
		str += " height:" + height + "px;";
		if (arguments.length < 9 || String(other).indexOf("clip") == -1) str += " clip:rect(0px " + width + "px " + height + "px 0px);";
	}
	if (arguments.length >= 6 && color != null) str += is.ns4 ? " layer-background-color:" + color + ";" : " background-color:" + color + ";";
	if (arguments.length >= 7 && vis != null) str += " visibility:" + vis + ";";
	if (arguments.length >= 8 && z != null) str += " z-index:" + z + ";";
	if (arguments.length == 9 && other != null) str += " " + other;
	str += "}\n";
	return str;
}
function writeCSS(str, showAlert) {
	str = css("START") + str + css("END");
	document.write(str);
	if (showAlert) alert(str);
}
