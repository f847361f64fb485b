// The bar engine of the classic menu: the bars of the groups stand at the
// top and the bottom of the frame and the icon panel of the open group
// fills the space between; a bar click slides the bars, two arrows scroll a
// panel taller than the free space. Layers are DynLayer objects (dynlayer.js).

var menubarheight = 0;
var menubarsum = 0;
var menuspeed = 10;
var menuinc = 100;
var scrollspeed = 100;
var scrollinc = 60;
var menuchoose = 0;
var iconX = new Array();
var menuIconWidth = new Array();
var menuIconHeight = new Array();
var menuscroll = 0;
var iconareaheight = 0;
var iconrightpos = 0;
var maxscroll = 0;
var scrollTimerID = 0;
var menulayer, iconlayer, barlayer, uplayer, downlayer;
var nAdCornerOriginY;

// A panel wider than the frame keeps its width and is centred.
function menupanelwidth(i) {
	var clientWidth = document.body.clientWidth;
	if (menuIconWidth[i] > clientWidth) {
		iconlayer[i].setWidth(menuIconWidth[i]);
		iconX[i] = (clientWidth - menuIconWidth[i]) / 2;
	} else {
		iconlayer[i].setWidth(clientWidth);
		iconX[i] = 0;
	}
}

// The panel's height is its table's: the page records the layer's
// scrollHeight, which current browsers take from the layer's own 3000
// pixels, so every panel would scroll on into empty space.
function menupanelheight(i) {
	var panel = document.getElementById("iconlayer" + i + "Div");
	var table = panel ? panel.getElementsByTagName("table")[0] : null;
	if (table) menuIconHeight[i] = table.offsetHeight;
}

function init(mheight, mnum) {
	menubarheight = mheight;
	menubarsum = mnum;
	menulayer = new Array(menubarsum);
	iconlayer = new Array(menubarsum);
	barlayer = new Array(menubarsum);
	uplayer = new Array(menubarsum);
	downlayer = new Array(menubarsum);
	for (var i = 0; i < menubarsum; i++) {
		var nest = "menulayer" + i + "Div";
		menulayer[i] = new DynLayer(nest);
		menulayer[i].slideInit();
		iconlayer[i] = new DynLayer("iconlayer" + i + "Div", nest);
		iconlayer[i].slideInit();
		menupanelwidth(i);
		menupanelheight(i);
		iconlayer[i].moveTo(iconX[i], menubarheight);
		barlayer[i] = new DynLayer("barlayer" + i + "Div", nest);
		barlayer[i].slideInit();
		uplayer[i] = new DynLayer("uplayer" + i + "Div", nest);
		uplayer[i].slideInit();
		downlayer[i] = new DynLayer("downlayer" + i + "Div", nest);
		downlayer[i].slideInit();
	}
	menureload();
}

function menureload() {
	if (!menulayer) return;
	nAdCornerOriginY = document.body.clientHeight + document.body.scrollTop;
	for (var i = menubarsum - 1; i > menuchoose; i--) {
		nAdCornerOriginY -= menubarheight;
		menulayer[i].moveTo(0, nAdCornerOriginY);
	}
	for (i = 0; i < menubarsum; i++) {
		menupanelwidth(i);
		iconlayer[i].moveX(iconX[i]);
	}
	menuscrollbar();
}

function menubarpush(num) {
	if (num == menuchoose || num < 0 || num > menubarsum - 1) return;
	iconlayer[menuchoose].moveTo(iconX[menuchoose], menubarheight);
	menuscroll = 0;
	for (var i = 0; i <= num; i++) menulayer[i].slideTo(0, i * menubarheight, menuinc, menuspeed);
	nAdCornerOriginY = document.body.clientHeight + document.body.scrollTop;
	for (i = menubarsum - 1; i > num; i--) {
		nAdCornerOriginY -= menubarheight;
		menulayer[i].slideTo(0, nAdCornerOriginY, menuinc, menuspeed);
	}
	menuchoose = num;
	menuscrollbar();
}

function menuscrollbar() {
	if (menubarsum < 1) return;
	var c = menuchoose;
	iconareaheight = document.body.clientHeight - menubarheight * menubarsum;
	iconrightpos = document.body.clientWidth - 16 - 4;
	maxscroll = menuIconHeight[c] - iconareaheight;
	if (maxscroll > 0) {
		if (menuscroll > 0) uplayer[c].moveTo(iconrightpos, menubarheight + 4);
		else uplayer[c].moveTo(-20, 0);
		if (menuscroll < maxscroll) downlayer[c].moveTo(iconrightpos, iconareaheight + 2);
		else downlayer[c].moveTo(-20, 0);
	} else {
		if (menuscroll <= 0) uplayer[c].moveTo(-20, 0);
		downlayer[c].moveTo(-20, 0);
	}
}

function menuscrollup() {
	var c = menuchoose;
	if (menuscroll > 0) {
		menuscroll -= scrollinc;
		iconlayer[c].moveTo(iconX[c], menubarheight - menuscroll);
		scrollTimerID = setTimeout(menuscrollup, scrollspeed);
	} else {
		menuscrollstop();
	}
	menuscrollbar();
}

// The offset moves in whole steps; only the panel's place stops at the end.
function menuscrolldown() {
	var c = menuchoose;
	if (menuscroll < maxscroll) {
		menuscroll += scrollinc;
		if (menuscroll < maxscroll) iconlayer[c].moveTo(iconX[c], menubarheight - menuscroll);
		else iconlayer[c].moveTo(iconX[c], menubarheight - maxscroll);
		scrollTimerID = setTimeout(menuscrolldown, scrollspeed);
	} else {
		menuscrollstop();
	}
	menuscrollbar();
}

function menuscrollstop() {
	if (scrollTimerID != 0) {
		clearTimeout(scrollTimerID);
		scrollTimerID = 0;
	}
}
