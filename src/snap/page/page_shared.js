// What the report page and the comparison page do alike, as window.TovrelPage: elements made, numbers
// written as the text report writes them, a solid's size, its screen rectangle, the #frame= link read
// and written, the Play button, and where a shown element's content sits (for screenshots).
"use strict";
window.TovrelPage = (function () {
  function element(name, text, className) {
    const made = document.createElement(name);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  }
  function empty(node) { while (node.firstChild) node.removeChild(node.firstChild); }

  // A report may give a value that is not a finite number as null or as "NaN", "Infinity" or
  // "-Infinity": shown as such, never as a number.
  const nonFinite = { NaN: "nan", Infinity: "inf", "-Infinity": "-inf" };
  function nonFiniteText(value) {
    if (typeof value === "number") return Number.isNaN(value) ? "nan" : value > 0 ? "inf" : "-inf";
    return Object.prototype.hasOwnProperty.call(nonFinite, value) ? nonFinite[value] : "not finite";
  }
  // With this many decimals; a number that rounds to 0 has no minus sign.
  function fixed(value, decimals) {
    if (!Number.isFinite(value)) return nonFiniteText(value);
    const text = value.toFixed(decimals);
    return Number(text) === 0 ? (0).toFixed(decimals) : text;
  }
  // As short as it is exact to 4 decimals, a whole number in full (10^30 too, without an exponent).
  function numberText(value) {
    if (!Number.isFinite(value)) return nonFiniteText(value);
    if (Number.isInteger(value)) return Math.abs(value) < 1e21 ? String(value) : BigInt(value).toString();
    const short = String(Number(value.toFixed(4)));
    return short === "-0" ? "0" : short;
  }

  // A solid's first parameter, by the name a learner knows it: a cube's "size" is its edge, a
  // sphere's its radius.
  const solidFields = new Set(["kind", "depth", "colour", "lit", "model", "centre", "bounds", "screen", "chain",
                               "through_projection"]);
  function sizeText(solid) {
    for (const name of Object.keys(solid)) {
      if (solidFields.has(name)) continue;
      let shownName = name;
      if (name === "size") shownName = solid.kind.includes("cube") ? "edge" : solid.kind.includes("sphere") ? "radius" : "size";
      return shownName + " " + numberText(solid[name]);
    }
    return "";
  }

  // A rectangle the SVG can draw from a report's screen box: four finite numbers within reach of the
  // picture, or nothing. Saved figures may hold anything.
  function screenRect(screen) {
    if (!Array.isArray(screen) || screen.length !== 4 || !screen.every(Number.isFinite)) return null;
    const [left, top, right, bottom] = screen.map(function (value) { return Math.max(-10000, Math.min(10000, value)); });
    return { left: left, top: top, x: left + 0.5, y: top + 0.5, width: Math.max(0, right - left - 1), height: Math.max(0, bottom - top - 1) };
  }

  // The link's parts (#frame=F&solid=K...) and the index in `frameNumbers` of the frame it asks for,
  // -1 for none; the page's link note says when it asks for a frame the page does not hold.
  function readLink(frameNumbers) {
    const parts = new URLSearchParams(window.location.hash.replace(/^#/, ""));
    const index = frameNumbers.indexOf(Number(parts.get("frame")));
    const note = document.getElementById("link-note");
    note.hidden = !parts.has("frame") || index >= 0;
    note.textContent = note.hidden ? "" : "The link asks for frame " + parts.get("frame") + ", which this page does not hold.";
    return { parts: parts, index: index };
  }
  function writeLink(link) {
    if (window.location.hash !== link) history.replaceState(null, "", link);
  }

  // The Play button: every `interval` ms `advance` is called until the button is pressed again, when
  // `paused` is.
  function player(button, interval, advance, paused) {
    let timer = null;
    button.addEventListener("click", function () {
      if (timer) {
        clearInterval(timer);
        timer = null;
        button.textContent = "Play";
        paused();
        return;
      }
      button.textContent = "Pause";
      timer = setInterval(advance, interval);
    });
  }

  // Where the content of a shown element sits in the page: "left top width height".
  function contentBox(id) {
    const shown = document.getElementById(id);
    const box = shown.getBoundingClientRect();
    return [box.left + shown.clientLeft, box.top + shown.clientTop, shown.clientWidth, shown.clientHeight]
      .map(Math.round).join(" ");
  }

  return { element: element, empty: empty, fixed: fixed, numberText: numberText, sizeText: sizeText,
           screenRect: screenRect, readLink: readLink, writeLink: writeLink, player: player, contentBox: contentBox };
})();
