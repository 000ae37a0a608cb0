// Stands in for the user interface until its bundle is built: asks the host for the start-up action
// and shows it, so a start of the program shows a working command channel.
const host = window.__SKARVELL__;
const status = document.getElementById("status");
if (!host) {
  status.textContent = "Kein Programmfenster: die Oberfläche läuft nur im Skarvell-Programm.";
} else {
  host
    .invoke("take_startup_action")
    .then((action) => {
      status.textContent = "Startaktion: " + JSON.stringify(action);
    })
    .catch((err) => {
      status.textContent = "Startaktion nicht verfügbar: " + (typeof err === "string" ? err : JSON.stringify(err));
    });
}
