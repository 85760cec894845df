// Behaviour of the server's own pages: the home page's login and call form,
// and the method invoker. Both call the server through the generated proxy
// (serverfunctions.js, loaded before this file).
var TarvosPages = (function () {
  "use strict";

  function failure(error) {
    return "Erro" + (error.status ? " " + error.status : "") + ": " + error.message;
  }

  // Credentials typed in the form open a new session when they change.
  function connector(doc) {
    var current = null;
    return function () {
      var user = doc.getElementById("user").value;
      var password = doc.getElementById("password").value;
      var key = user + "\u0000" + password;
      if (key !== current) {
        Tarvos.connect(user, password, doc.body.getAttribute("data-base") || "");
        current = key;
      }
    };
  }

  function home(doc) {
    var connect = connector(doc);
    var className = doc.body.getAttribute("data-classname") || "TMarvane";
    var answer = doc.getElementById("answer");
    doc.getElementById("login").addEventListener("submit", function (event) {
      event.preventDefault();
      connect();
      answer.textContent = "...";
      answer.className = "";
      Tarvos.invoke(className, "GetDate", []).then(function (result) {
        answer.textContent = String(result.result[0]);
      }, function (error) {
        answer.textContent = failure(error);
        answer.className = "error";
      });
    });
  }

  function element(doc, tag, attributes, text) {
    var e = doc.createElement(tag);
    for (var name in attributes) e.setAttribute(name, attributes[name]);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function methodRow(doc, method, connect) {
    var id = method.className + "-" + method.name;
    var row = element(doc, "form", { "class": "method", id: "method-" + id });
    row.appendChild(element(doc, "span", { "class": "name" }, method.name));
    var fields = [];
    method.params.forEach(function (p) {
      var label = element(doc, "label", {}, p.name + " ");
      var field = p.inBody
          ? element(doc, "textarea", { rows: 2, placeholder: p.type + " (JSON)" })
          : element(doc, "input", { placeholder: p.type });
      field.name = p.name;
      label.appendChild(field);
      row.appendChild(label);
      fields.push(field);
    });
    row.appendChild(element(doc, "button", { type: "submit", id: "call-" + id }, "Chamar"));
    var output = element(doc, "pre", { id: "answer-" + id, "class": "answer" });
    row.appendChild(output);
    row.addEventListener("submit", function (event) {
      event.preventDefault();
      connect();
      var args = [];
      try {
        method.params.forEach(function (p, i) {
          args.push(p.inBody ? JSON.parse(fields[i].value || "null") : fields[i].value);
        });
      } catch (e) {
        output.textContent = "JSON inválido: " + e.message;
        output.className = "answer error";
        return;
      }
      output.textContent = "...";
      Tarvos.invoke(method.className, method.name, args).then(function (answer) {
        output.textContent = JSON.stringify(answer, null, 2);
        output.className = "answer";
      }, function (error) {
        output.textContent = failure(error) +
            (error.answer ? "\n" + JSON.stringify(error.answer, null, 2) : "");
        output.className = "answer error";
      }).then(function () {
        doc.getElementById("session").textContent = Tarvos.session() || "(nenhuma)";
      });
    });
    return row;
  }

  function invoker(doc) {
    var connect = connector(doc);
    var container = doc.getElementById("classes");
    var byClass = {};
    Tarvos.methods.forEach(function (m) {
      if (!byClass[m.className]) {
        var section = element(doc, "section", { "class": "card", id: "class-" + m.className });
        section.appendChild(element(doc, "h2", {}, m.className));
        container.appendChild(section);
        byClass[m.className] = section;
      }
      byClass[m.className].appendChild(methodRow(doc, m, connect));
    });
  }

  return { home: home, invoker: invoker };
})();
