// Keyed React app: one reducer holds the rows, memoised rows skip unchanged items.
import { memo, useReducer } from 'react';
import { createRoot } from 'react-dom/client';
import { buildData } from '../../common/data.js';

const initialState = { data: [], selected: 0 };

function reducer(state, action) {
  const { data } = state;
  switch (action.type) {
    case 'run': return { data: buildData(1000), selected: 0 };
    case 'runlots': return { data: buildData(10000), selected: 0 };
    case 'add': return { ...state, data: data.concat(buildData(1000)) };
    case 'update': {
      const next = data.slice();
      for (let i = 0; i < next.length; i += 10) next[i] = { ...next[i], label: next[i].label + ' !!!' };
      return { ...state, data: next };
    }
    case 'clear': return { data: [], selected: 0 };
    case 'swaprows': {
      if (data.length <= 998) return state;
      const next = data.slice();
      next[1] = data[998];
      next[998] = data[1];
      return { ...state, data: next };
    }
    case 'remove': return { ...state, data: data.filter((item) => item.id !== action.id) };
    case 'select': return { ...state, selected: action.id };
    default: return state;
  }
}

const Row = memo(({ item, selected, dispatch }) => (
  <tr className={selected ? 'danger' : ''}>
    <td className="col-md-1">{item.id}</td>
    <td className="col-md-4">
      <a onClick={() => dispatch({ type: 'select', id: item.id })}>{item.label}</a>
    </td>
    <td className="col-md-1">
      <a onClick={() => dispatch({ type: 'remove', id: item.id })}>
        <span className="glyphicon glyphicon-remove" aria-hidden="true" />
      </a>
    </td>
    <td className="col-md-6" />
  </tr>
));

const Button = ({ id, title, dispatch }) => (
  <div className="col-sm-6">
    <button type="button" className="btn" id={id} onClick={() => dispatch({ type: id })}>{title}</button>
  </div>
);

// The jumbotron never changes, so it renders once.
const Jumbotron = memo(({ dispatch }) => (
  <div className="jumbotron">
    <div className="row">
      <div className="col-md-6"><h1>React</h1></div>
      <div className="col-md-6">
        <div className="row">
          <Button id="run" title="Create 1,000 rows" dispatch={dispatch} />
          <Button id="runlots" title="Create 10,000 rows" dispatch={dispatch} />
          <Button id="add" title="Append 1,000 rows" dispatch={dispatch} />
          <Button id="update" title="Update every 10th row" dispatch={dispatch} />
          <Button id="clear" title="Clear" dispatch={dispatch} />
          <Button id="swaprows" title="Swap Rows" dispatch={dispatch} />
        </div>
      </div>
    </div>
  </div>
));

function App() {
  const [{ data, selected }, dispatch] = useReducer(reducer, initialState);
  return (
    <div className="container">
      <Jumbotron dispatch={dispatch} />
      <table className="table table-hover table-striped test-data">
        <tbody id="tbody">
          {data.map((item) => (
            <Row key={item.id} item={item} selected={selected === item.id} dispatch={dispatch} />
          ))}
        </tbody>
      </table>
    </div>
  );
}

createRoot(document.getElementById('main')).render(<App />);
