// Keyed Preact app: state lives in the root component, rows skip re-rendering unless their
// item or selection changed.
import { Component, render } from 'preact';
import { buildData } from '../../common/data.js';

class Row extends Component {
  shouldComponentUpdate(next) {
    return next.item !== this.props.item || next.selected !== this.props.selected;
  }

  render({ item, selected, onSelect, onRemove }) {
    return (
      <tr class={selected ? 'danger' : ''}>
        <td class="col-md-1">{item.id}</td>
        <td class="col-md-4"><a onClick={() => onSelect(item.id)}>{item.label}</a></td>
        <td class="col-md-1">
          <a onClick={() => onRemove(item.id)}>
            <span class="glyphicon glyphicon-remove" aria-hidden="true" />
          </a>
        </td>
        <td class="col-md-6" />
      </tr>
    );
  }
}

const Button = ({ id, title, onClick }) => (
  <div class="col-sm-6">
    <button type="button" class="btn" id={id} onClick={onClick}>{title}</button>
  </div>
);

class App extends Component {
  state = { data: [], selected: 0 };

  run = () => this.setState({ data: buildData(1000), selected: 0 });
  runLots = () => this.setState({ data: buildData(10000), selected: 0 });
  add = () => this.setState(({ data }) => ({ data: data.concat(buildData(1000)) }));
  update = () => this.setState(({ data }) => {
    const next = data.slice();
    for (let i = 0; i < next.length; i += 10) next[i] = { ...next[i], label: next[i].label + ' !!!' };
    return { data: next };
  });
  clear = () => this.setState({ data: [], selected: 0 });
  swapRows = () => this.setState(({ data }) => {
    if (data.length <= 998) return null;
    const next = data.slice();
    next[1] = data[998];
    next[998] = data[1];
    return { data: next };
  });
  select = (id) => this.setState({ selected: id });
  remove = (id) => this.setState(({ data }) => ({ data: data.filter((item) => item.id !== id) }));

  render(_, { data, selected }) {
    return (
      <div class="container">
        <div class="jumbotron">
          <div class="row">
            <div class="col-md-6"><h1>Preact</h1></div>
            <div class="col-md-6">
              <div class="row">
                <Button id="run" title="Create 1,000 rows" onClick={this.run} />
                <Button id="runlots" title="Create 10,000 rows" onClick={this.runLots} />
                <Button id="add" title="Append 1,000 rows" onClick={this.add} />
                <Button id="update" title="Update every 10th row" onClick={this.update} />
                <Button id="clear" title="Clear" onClick={this.clear} />
                <Button id="swaprows" title="Swap Rows" onClick={this.swapRows} />
              </div>
            </div>
          </div>
        </div>
        <table class="table table-hover table-striped test-data">
          <tbody id="tbody">
            {data.map((item) => (
              <Row key={item.id} item={item} selected={selected === item.id}
                onSelect={this.select} onRemove={this.remove} />
            ))}
          </tbody>
        </table>
      </div>
    );
  }
}

render(<App />, document.getElementById('main'));
